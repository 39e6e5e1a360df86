#!/usr/bin/env bash
# script/bootstrap with stubs of id, sudo, apt-get, dpkg-query and npm on a
# PATH of its own, beside the few real tools it uses: what it runs as root and
# through sudo, with which environment, when it asks for Debian's npm, what
# --list prints, and what it says when it cannot go on.
# Usage: bootstrap_test.sh PATH-TO-SOURCE-TREE
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The machine's tools that the script and the stubs need, and no others: no
# apt-get, dpkg-query, sudo or npm but the stubs.
tools=()
for tool in bash env dirname awk grep cat cmp cp mkdir; do
  tools+=("$(command -v "$tool")")
done

# A folder holding a script/ folder, for an exported CDPATH to lead cd astray.
mkdir -p "$work/elsewhere/script"

# It runs in a copy of the tree's script/ and package-lock.json, so that what
# npm ci leaves in node_modules stays out of the source tree.
tree=$work/tree
mkdir -p "$tree/script"
cp "$source_dir/script/bootstrap" "$source_dir/script/packages" "$tree/script/"
cp "$source_dir/package-lock.json" "$tree/"

# Writes the stubs named in $2 into the folder $1, with the real tools. Every
# stub appends what it was asked to $1/log. npm's stub, when npm is not
# named, waits in $1/.debs for the apt-get stub to install it.
make_bin() {
  local bin=$1 stubs=$2 log=$1/log debs=$1/.debs tool stub
  mkdir "$bin"
  : >"$log"
  for tool in "${tools[@]}"; do ln -s "$tool" "$bin/"; done
  cat >"$bin/id" <<EOF
#!$BASH
[ "\$1" = -u ] && echo "\$STUB_UID"
EOF
  mkdir "$debs"
  # The stubs' own code is in single quotes, expanded when they run.
  # shellcheck disable=SC2016
  for stub in $stubs npm; do
    case $stub in
      # Like sudo: the environment reset, PATH kept (secure_path).
      sudo) printf '#!%s\necho "sudo $*" >>%q\nexec env -i PATH="$PATH" "$@"\n' \
              "$BASH" "$log" ;;
      # What it installs brings its command, where $debs holds one.
      apt-get) printf '#!%s\necho "apt-get [DEBIAN_FRONTEND=${DEBIAN_FRONTEND-}] $*" >>%q
for p; do [ ! -e %q/"$p" ] || cp %q/"$p" %q/; done\n' \
                 "$BASH" "$log" "$debs" "$debs" "$bin" ;;
      # Every package installed (all), installed and held (held), or none;
      # the arguments after the options.
      dpkg-query) printf '#!%s\necho "dpkg-query $*" >>%q\n%s\n' "$BASH" "$log" \
                    'want=install; [ "$STUB_INSTALLED" != held ] || want=hold
[ "$STUB_INSTALLED" = all ] || [ "$want" = hold ] || exit 1
shift 2; for p; do echo "$p $want ok installed"; done' ;;
      # Like npm ci: node_modules made where it runs.
      npm) printf '#!%s\necho "npm $*" >>%q\nmkdir -p node_modules\n' "$BASH" "$log" ;;
    esac >"$bin/$stub"
    chmod +x "$bin/$stub"
  done
  chmod +x "$bin/id"
  # npm is on PATH only when named; else apt-get brings it.
  [[ " $stubs " == *" npm "* ]] || mv "$bin/npm" "$debs/"
}

# Each case: a name; the uid that id -u reports; the stubs on PATH; whether
# every package is installed (all), installed and held (held) or none; CDPATH (exported); bootstrap's
# arguments, as a bash array's words; the exit status; then what its output,
# standard error and the stubs' log must hold, `;`-separated, a leading `!`
# for what must not appear, a leading `^` for a whole line.
cases=(
  "an empty group name|1000|sudo apt-get dpkg-query|all||''|2|script/bootstrap: no group '' in script/packages;usage: script/bootstrap [--list] GROUP...;!bad array subscript"
  "not root: sudo gives apt-get the frontend|1000|sudo apt-get dpkg-query|none||programs|0|== script/bootstrap: installing cmake ninja-build g++;apt-get [DEBIAN_FRONTEND=noninteractive] install -y --no-install-recommends cmake ninja-build g++"
  "root: apt-get has the frontend, no sudo|0|apt-get dpkg-query|none||programs|0|apt-get [DEBIAN_FRONTEND=noninteractive] install -y --no-install-recommends cmake ninja-build g++"
  "an exported CDPATH with a script/ folder|1000|sudo apt-get dpkg-query|all|$work/elsewhere|demo|0|!cannot open;!elsewhere"
  "neither dpkg nor apt-get, not root, no sudo|1000||none||programs|1|this machine has no apt-get;cmake ninja-build g++;!Run as root;!apt-get update"
  "npm on PATH: no Debian npm, then npm ci|1000|sudo apt-get dpkg-query npm|none||test|0|--no-install-recommends cmake;tmux nodejs chromium-headless-shell;!chromium-headless-shell npm;!chromium ;^npm ci --no-audit --no-fund"
  "no npm: Debian's npm, then npm ci|1000|sudo apt-get dpkg-query|none||test|0|tmux nodejs chromium-headless-shell npm;^npm ci --no-audit --no-fund"
  "--list: the Debian packages of the groups and theirs, one a line, nothing run|1000|sudo apt-get dpkg-query|none||--list demo web|0|^cmake;^g++;^libcli11-dev;^emscripten;!npm;!dpkg-query;!apt-get;!sudo;!=="
  "--list: npm listed, npm ci not|1000|sudo apt-get dpkg-query npm|none||--list test|0|^npm;^chromium-headless-shell;!npm:ci;!?npm"
  "held packages count as installed: nothing run|1000|sudo apt-get dpkg-query|held||demo|0|!apt-get;!sudo;!==;!lacks"
  "--list without a group|1000|sudo apt-get dpkg-query|all||--list|2|usage: script/bootstrap [--list] GROUP...;!unbound variable"
)

failures=0
n=0
for row in "${cases[@]}"; do
  IFS='|' read -r name uid stubs installed cdpath words status expected <<<"$row"
  n=$((n + 1))
  bin=$work/bin-$n
  make_bin "$bin" "$stubs"
  args=()
  eval "args=($words)"
  got_status=0
  rm -rf "$tree/node_modules"
  # Run as script/bootstrap from the tree's root, as the README says.
  output=$(CDPATH='' cd -- "$tree" &&
    env -i PATH="$bin" HOME="$work" STUB_UID="$uid" STUB_INSTALLED="$installed" \
      ${cdpath:+"CDPATH=$cdpath"} "$BASH" script/bootstrap "${args[@]}" 2>&1) ||
    got_status=$?
  output+=$'\n'$(cat "$bin/log")
  problems=()
  [ "$got_status" = "$status" ] || problems+=("exit status $got_status, not $status")
  IFS=';' read -ra lines <<<"$expected"
  for line in "${lines[@]}"; do
    if [[ $line == !* ]]; then
      ! grep -qF -- "${line#!}" <<<"$output" || problems+=("says '${line#!}'")
    elif [[ $line == ^* ]]; then
      grep -qxF -- "${line#^}" <<<"$output" || problems+=("has no line '${line#^}'")
    else
      grep -qF -- "$line" <<<"$output" || problems+=("never says '$line'")
    fi
  done
  if [ ${#problems[@]} -gt 0 ]; then
    failures=$((failures + 1))
    echo "FAIL: $name" >&2
    printf '  %s\n' "${problems[@]}" >&2
    echo "  its output and the stubs' log:" >&2
    mapfile -t shown <<<"$output"
    printf '    | %s\n' "${shown[@]}" >&2
  else
    echo "ok: $name"
  fi
done
[ "$failures" = 0 ]
