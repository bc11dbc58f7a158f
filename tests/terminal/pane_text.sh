# shellcheck shell=bash
# Sourced by the tmux tests, which define tmux_ (their server) and fail.

# Polls the pane (in 50 ms steps, up to 20 s) until a line holds the text.
wait_for_text() {
  local text=$1
  for _ in $(seq 400); do
    tmux_ capture-pane -p -t play | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "the pane never showed \"$text\""
}
