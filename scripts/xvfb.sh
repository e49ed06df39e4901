# Sourced by the scripts that show windows: starts a private Xvfb display.
#   qoz_xvfb_start <first number> <last number> [<screen geometry>]
# picks the first display number in the range that nobody uses, starts Xvfb on it and waits
# until the display answers. On success DISPLAY is exported and QOZ_XVFB_PID holds the
# server's process; qoz_xvfb_stop ends it. Fails, with a message, when no number is free or
# the server does not answer within ten seconds.

QOZ_XVFB_PID=""

qoz_xvfb_start() {
  local first="$1" last="$2" geometry="${3:-1280x1024x24}" n display=""
  for n in $(seq "$first" "$last"); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      display=":$n"
      break
    fi
  done
  if [ -z "$display" ]; then
    echo "xvfb: no free display between :$first and :$last" >&2
    return 1
  fi
  Xvfb "$display" -screen 0 "$geometry" -nolisten tcp >/dev/null 2>&1 &
  QOZ_XVFB_PID=$!
  for _ in $(seq 1 100); do
    if DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then
      export DISPLAY="$display"
      return 0
    fi
    if ! kill -0 "$QOZ_XVFB_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "xvfb: the display $display did not come up" >&2
  qoz_xvfb_stop
  return 1
}

qoz_xvfb_stop() {
  if [ -n "$QOZ_XVFB_PID" ]; then
    kill "$QOZ_XVFB_PID" 2>/dev/null
    wait "$QOZ_XVFB_PID" 2>/dev/null
  fi
  QOZ_XVFB_PID=""
  return 0
}
