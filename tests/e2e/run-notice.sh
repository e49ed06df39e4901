#!/usr/bin/env bash
# End-to-end checks of the notice dialog under Wine: a person answers real notices with the
# keyboard and the mouse, and the answer that ShowNotice returns is checked.
#   run-notice.sh <notice_probe.exe>
# Needs the test prefix (scripts/wine-env.sh) and a display. The dialogs run on a Wine
# desktop of their own, which draws the window frames and so the close box.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

probe="$1"
qoz_wine_check_prefix || exit 1
[ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null || { echo "e2e FAIL: no display"; exit 1; }
dir="$WINEPREFIX/drive_c/qoznotice"
shots="$QOZ_ROOT/build/e2e-screenshots"
rm -rf "$dir"
mkdir -p "$dir" "$shots"
cp "$probe" "$dir/notice_probe.exe"
cd "$dir"


desktop_window() { xdotool search --name '^qoznotice' 2>/dev/null | head -n 1; }

# Where the probe says a part of the dialog is: "close" or "button <caption>".
spot() { grep -m1 "^$1 " notice-geometry.txt | awk '{print $(NF-1), $NF}'; }

click_at() {  # click_at <x> <y>, in desktop coordinates
  xdotool mousemove --window "$(desktop_window)" "$1" "$2" click 1
}

# Clicks the caption to make the dialog the active window and gives the Wine desktop the
# keyboard (there is no window manager to do it), as a person does before typing.
activate() {
  local x y
  read -r x y < <(grep -m1 '^window ' notice-geometry.txt | awk '{print $2 + 60, $3 + 10}')
  click_at "$x" "$y"
  xdotool windowfocus "$(desktop_window)"
  sleep 0.3
}

pid=""
start() {  # start <name> <language> <buttons> <swap> <default> <message>
  rm -f notice-answer.txt notice-geometry.txt
  "$QOZ_WINE" explorer /desktop=qoznotice,1024x768 'C:\qoznotice\notice_probe.exe' \
    "$2" "$3" "$4" "$5" "qozun notice $1" "$6" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 150); do
    [ -f notice-geometry.txt ] && break
    sleep 0.1
  done
  [ -f notice-geometry.txt ] || { fail "$1: no dialog appeared"; return 1; }
  sleep 0.3
  import -window root "$shots/notice-$1.png" 2>/dev/null
  return 0
}

answer() {  # the probe's answer once it has ended, "none" while the dialog is still up
  local seconds="$1"
  for _ in $(seq 1 $((seconds * 10))); do
    [ -f notice-answer.txt ] && { tr -d '\r\n' < notice-answer.txt; return; }
    sleep 0.1
  done
  echo none
}

finish() {  # ends the scenario's probe if it still runs, and its Wine desktop process
  local probe_pid
  probe_pid=$(grep -m1 '^pid ' notice-geometry.txt 2>/dev/null | awk '{print $2}')
  if [ ! -f notice-answer.txt ] && [ -n "$probe_pid" ]; then
    "$QOZ_WINE" taskkill /F /PID "$probe_pid" >/dev/null 2>&1
  fi
  for _ in $(seq 1 30); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

expect() {  # expect <name> <wanted> <got>
  [ "$3" = "$2" ] && pass "$1 returns $2" || fail "$1 returned $3, expected $2"
}

# 1. An OK notice answered with Enter: 1.
if start ok-enter ENGLISH 0 0 1 "The program has been removed."; then
  activate
  xdotool key Return
  expect "OK notice, Enter" 1 "$(answer 5)"
  finish
fi

# 2. The remaining-files question (Yes/No, No the default): Enter answers No, 7.
if start yesno-enter ENGLISH 4 0 1 "Are you sure that you want to delete these files?"; then
  activate
  xdotool key Return
  expect "Yes/No question, Enter" 7 "$(answer 5)"
  finish
fi

# 3. The close box of a Yes/No question does nothing; a click on No then answers 7.
if start yesno-close ENGLISH 4 0 1 "Do you want to delete these files?"; then
  read -r x y < <(spot close)
  click_at "$x" "$y"
  got=$(answer 2)
  [ "$got" = none ] && pass "the close box leaves a Yes/No question open" ||
    fail "the close box ended a Yes/No question with $got"
  read -r x y < <(spot "button No")
  click_at "$x" "$y"
  expect "Yes/No question, click on No" 7 "$(answer 5)"
  finish
fi

# 4. The close box of an OK/Cancel notice cancels: 2.
if start okcancel-close ENGLISH 1 0 1 "Continue?"; then
  read -r x y < <(spot close)
  click_at "$x" "$y"
  expect "OK/Cancel notice, close box" 2 "$(answer 5)"
  finish
fi

# 5. A German question with Yes on the right: a click on "Ja" answers 6.
if start german-yes GERMAN 3 1 1 "Möchten Sie diese Dateien löschen?"; then
  read -r x y < <(spot "button Ja")
  click_at "$x" "$y"
  expect "German question, click on Ja" 6 "$(answer 5)"
  finish
fi

cd /
rm -rf "$dir"
echo "e2e: screenshots in $shots"
[ $failures -eq 0 ]
