# Sourced by the end-to-end scripts: the verdict lines and how a person finds a window and
# types into it.

failures=0
fail() { echo "e2e FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "e2e ok: $*"; }

# Waits for a visible window whose name matches; prints its id.
find_window() {  # find_window <name regex> <tenths of a second>
  local window=""
  for _ in $(seq 1 "$2"); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}

# Presses keys in a window as a person would: it gets the focus first.
press() {  # press <window> <key>...
  local window="$1"
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 0.2
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.1
  done
}
