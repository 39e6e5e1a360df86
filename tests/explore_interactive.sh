#!/usr/bin/env bash
# deque-explore on a real terminal, driven through tmux: the hint and prompt,
# one command drawn in colour, one error, NO_COLOR respected, quit, Ctrl-C
# and Ctrl-D, the history and completion, help wrapped to the terminal, and
# a lesson's questions answered at its prompt.
# Usage: explore_interactive.sh PATH-TO-deque-explore
set -euo pipefail
explore=$1
command -v tmux >/dev/null ||
  { echo "tmux is missing: install it with script/bootstrap test" >&2; exit 1; }

socket="deque-explore-test-$$"
tmux_() { tmux -L "$socket" "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true' EXIT

# Waits until the pane shows $2 (a fixed string), or fails after 10 s.
wait_for() {
  local session=$1 text=$2
  for _ in $(seq 100); do
    tmux_ capture-pane -p -e -t "$session" | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  echo "never saw '$text' in session $session; the screen was:" >&2
  tmux_ capture-pane -p -t "$session" >&2
  exit 1
}

run_session() { # name, environment for the program
  tmux_ new-session -d -s "$1" -x 120 -y 60 "env $2 $explore; sleep 30"
  wait_for "$1" "type help for the commands, quit to leave."
  wait_for "$1" "deque>"
  tmux_ send-keys -t "$1" "push_back 1..3" Enter
  wait_for "$1" "tail_pos 2"
}

highlight=$'\e[33m'  # tmux re-encodes bold yellow as \e[1m\e[33m
run_session colour "TERM=xterm-256color"
tmux_ capture-pane -p -e -t colour | grep -qF "$highlight" ||
  { echo "no colour on a terminal" >&2; exit 1; }
tmux_ send-keys -t colour "pop_front 9" Enter
wait_for colour "pop_front 9: the deque holds 3 elements, fewer than 9; nothing was removed"
tmux_ send-keys -t colour "quit" Enter
# The program has ended when the pane's command is the trailing sleep.
wait_for_end() { # session, what should have ended it
  for _ in $(seq 100); do
    [ "$(tmux_ display -p -t "$1" '#{pane_current_command}')" = sleep ] && return 0
    sleep 0.1
  done
  echo "$2 did not end the program" >&2
  exit 1
}
wait_for_end colour quit

# Ctrl-C abandons the line being typed and the session goes on, however
# often it is pressed; a refused line stays out of the history; Tab
# completes a command; only Ctrl-D on an empty line ends the session.
run_session keys "TERM=xterm-256color NO_COLOR=1"
tmux_ send-keys -t keys "pop_front 9" Enter
wait_for keys "fewer than 9"
tmux_ send-keys -t keys "push_back 7"
tmux_ send-keys -t keys C-c
wait_for keys "(line abandoned"
tmux_ send-keys -t keys "si" Tab Enter
wait_for keys "rule: len is 3"
# The history is push_back 1..3, size: two steps back is the push, not the
# refused pop_front.
tmux_ send-keys -t keys Up Up Enter
wait_for keys "len 6* (was 3)"
tmux_ send-keys -t keys C-c
tmux_ send-keys -t keys "pop_"
tmux_ send-keys -t keys C-c
tmux_ send-keys -t keys C-c
tmux_ send-keys -t keys "print" Enter
wait_for keys "1  2  3  1  2  3"
tmux_ send-keys -t keys C-d
wait_for_end keys "Ctrl-D on an empty line"

run_session plain "TERM=xterm-256color NO_COLOR=1"
if tmux_ capture-pane -p -e -t plain | grep -qF "$highlight"; then
  echo "colour despite NO_COLOR" >&2
  exit 1
fi
tmux_ capture-pane -p -t plain | grep -qF "len 3* (was 0)" ||
  { echo "no plain change marker under NO_COLOR" >&2; exit 1; }
# help wraps to the terminal's width at spaces, later lines under the
# description, so that the terminal itself never breaks a word.
tmux_ new-session -d -s narrow -x 80 -y 60 "env TERM=xterm-256color NO_COLOR=1 $explore; sleep 30"
wait_for narrow "deque>"
tmux_ send-keys -t narrow "help" Enter
wait_for narrow "one index away"
tmux_ capture-pane -p -t narrow |
  grep -qxF "                   slot (start + k) mod capacity, one index away" ||
  { echo "help not wrapped to the terminal's 80 columns:" >&2
    tmux_ capture-pane -p -t narrow >&2; exit 1; }
# A lesson on a terminal asks at a prompt, marks the answer after its step,
# and Ctrl-D at a question ends it with the summary.
tmux_ new-session -d -s lesson -x 120 -y 60 "env TERM=xterm-256color NO_COLOR=1 $explore --lesson demo --quiet; sleep 30"
wait_for lesson "How many blocks does each store add?"
wait_for lesson "answer>"
tmux_ send-keys -t lesson "1 1 1" Enter
wait_for lesson "to put its new block first?"
tmux_ send-keys -t lesson "4" Enter
wait_for lesson "(head_pos after the step)?"
tmux_ send-keys -t lesson "9 9 9" Enter
wait_for lesson "right: 4"
wait_for lesson "to print its 36 elements?"
tmux_ send-keys -t lesson C-d
wait_for lesson "score: 3 of 16 right, 13 unanswered"
wait_for_end lesson "Ctrl-D at a question"
echo "interactive session: prompt, colour, error, NO_COLOR, quit, Ctrl-C, history, completion, help's wrapping and a lesson all behave"
