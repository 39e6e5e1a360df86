"""Turns deque-bench's JSON into gnuplot pictures and a Markdown summary.

Usage: bench_report.py RESULTS.json OUT_DIR
"""

import json
import subprocess
import sys
import tempfile
from pathlib import Path

NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
CONTAINERS = ["List", "Queue", "Ring", "StdDeque"]


def load(benchmarks):
    """Each benchmark by name, from its repetitions: `best_ns` is the fastest
    repetition's CPU time in nanoseconds (interference on a shared machine
    only adds time); counters and label come from the first repetition."""
    runs, times = {}, {}
    for b in benchmarks:
        if b.get("run_type") == "aggregate":
            continue
        name = b["run_name"]
        times.setdefault(name, []).append(
            b["cpu_time"] * NS_PER_UNIT[b.get("time_unit", "ns")])
        runs.setdefault(name, dict(b))
    for name, b in runs.items():
        b["best_ns"] = min(times[name])
    return runs


def series(runs, family, container):
    """(argument, fastest cpu ns) pairs of family/container/arg."""
    prefix = f"{family}/{container}/"
    points = [(int(name[len(prefix):]), b["best_ns"])
              for name, b in runs.items()
              if name.startswith(prefix) and name[len(prefix):].isdigit()]
    return sorted(points)


def plot(runs, family, title, xlabel, png, logscale):
    with tempfile.TemporaryDirectory() as tmp:
        plots = []
        for c in CONTAINERS:
            data = Path(tmp) / f"{c}.dat"
            data.write_text("".join(f"{x} {y}\n" for x, y in series(runs, family, c)))
            plots.append(f"'{data}' using 1:2 with linespoints title '{c}'")
        script = "\n".join([
            "set terminal pngcairo size 900,560 noenhanced",
            f"set output '{png}'",
            f"set title '{title}'",
            f"set xlabel '{xlabel}'",
            "set ylabel 'CPU time per call, fastest of 9 runs (ns, log scale)'",
            "set logscale y",
            "set logscale x" if logscale else "unset logscale x",
            "set grid",
            "set key bottom right box opaque",
            "plot " + ", ".join(plots),
        ])
        subprocess.run(["gnuplot"], input=script, text=True, check=True)


def summary(runs):
    lines = ["# Benchmark summary", "",
             "9 repetitions of every benchmark, run in random order; CPU time.",
             "", "## End operations: list store against its design floor", "",
             "Fastest repetition of each, since interference on a shared",
             "machine only ever adds time.", "",
             "| workload | n | list / floor | list / std::deque | ring / list |",
             "|---|---:|---:|---:|---:|"]
    for family in ("Fifo", "Lifo", "Rfifo", "Rlifo"):
        for n, _ in series(runs, family, "List"):
            list_ns = runs[f"{family}/List/{n}"]["best_ns"]
            floor = runs[f"{family}/Floor/{n}"]["best_ns"]
            std = runs[f"{family}/StdDeque/{n}"]["best_ns"]
            ring = runs[f"{family}/Ring/{n}"]["best_ns"]
            lines.append(f"| {family.upper()} | {n} | {list_ns / floor:.2f} | "
                         f"{list_ns / std:.2f} | {ring / list_ns:.2f} |")
    lines += ["", "## operator[] at one position of 100 000 elements", "",
              "CPU ns per call, fastest repetition.", "",
              "| position | ring | std::deque | ring / std::deque | list |",
              "|---:|---:|---:|---:|---:|"]
    for num, ring in series(runs, "IndexByPosition", "Ring"):
        std = runs[f"IndexByPosition/StdDeque/{num}"]["best_ns"]
        list_ns = runs[f"IndexByPosition/List/{num}"]["best_ns"]
        lines.append(f"| {num} | {ring:.2f} | {std:.2f} | {ring / std:.2f} | {list_ns:.0f} |")
    every = {c: runs[f"IndexEveryPosition/{c}"]["best_ns"] / 100000
             for c in ("Ring", "StdDeque")}
    lines += ["", f"Every position in order: ring {every['Ring']:.2f} ns a read, "
              f"std::deque {every['StdDeque']:.2f} "
              f"(ring / std::deque {every['Ring'] / every['StdDeque']:.2f})."]
    lines += ["", "## Bytes held after n push_back calls", "",
              "| n | list store | queue store | ring store | std::deque |",
              "|---:|---:|---:|---:|---:|"]
    for n in (0, 1, 10, 11, 1000):
        held = [runs[f"BytesHeld/{c}/{n}"]["bytes_held"] for c in CONTAINERS]
        lines.append(f"| {n} | " + " | ".join(f"{int(h)}" for h in held) + " |")
    lines += ["", "## Queue store: block copies per operation", "",
              "In the demonstration's initial state (36 elements, 5 blocks, head_pos 5).", "",
              "| operation | model | measured |", "|---|---:|---:|"]
    model = {"print": "(36 - 5) x 2 x 5 = 310",
             "operator[] in first block": "0",
             "operator[] in last block": "2 x 5 = 10",
             "pop_back dropping a block": "2 x (5 - 1) = 8",
             "6 x push_front adding a block": "2 x 5 + 1 = 11",
             "10 x push_back adding a block": "1"}
    copies = {name.split("/")[1]: b for name, b in runs.items()
              if name.startswith("QueueCopies/")}
    for k in range(6):
        b = copies[str(k)]
        lines.append(f"| {b['label']} | {model[b['label']]} | {int(b['block_copies'])} |")
    return "\n".join(lines) + "\n"


def main():
    results, out = sys.argv[1], Path(sys.argv[2])
    benchmarks = json.loads(Path(results).read_text())["benchmarks"]
    runs = load(benchmarks)
    plot(runs, "IndexByBlock", "operator[] at block k of a 256-block deque",
         "block number k", out / "index-by-block.png", logscale=False)
    plot(runs, "Print", "Printing a deque of n elements (discarded output)",
         "elements n (log scale)", out / "print-by-size.png", logscale=True)
    (out / "summary.md").write_text(summary(runs))
    print((out / "summary.md").read_text())


if __name__ == "__main__":
    main()
