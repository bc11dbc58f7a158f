# shellcheck shell=bash disable=SC2154  # sourced: play and work are the test's
# Sourced by the tmux tests, which define play (the case), work, tmux_ (their
# server) and, where a failure has more to show, more_to_show.

# Says what failed, with the pane and the game's standard error, and ends.
fail() {
  echo "FAIL ($play): $*"
  echo "--- the pane:"
  tmux_ capture-pane -p -t play 2>/dev/null
  echo "--- standard error:"
  cat "$work/err" 2>/dev/null
  if declare -F more_to_show >/dev/null; then more_to_show; fi
  exit 1
}

# Polls the pane (in 50 ms steps, up to 20 s) until a line holds the text.
wait_for_text() {
  local text=$1
  for _ in $(seq 400); do
    tmux_ capture-pane -p -t play | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "the pane never showed \"$text\""
}
