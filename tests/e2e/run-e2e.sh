#!/usr/bin/env bash
# End-to-end checks of the real qozun.exe under Wine: the start-up run modes as a user or
# another program sees them (exit codes, the uninstall mutex, the dialog's window).
#   run-e2e.sh <qozun.exe> <mutex_probe.exe>
# Needs the test prefix (scripts/wine-env.sh) and a display for the working run.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

qozun="$1"
probe="$2"
qoz_wine_check_prefix || exit 1
dir="$WINEPREFIX/drive_c/qoze2e"
rm -rf "$dir"
mkdir -p "$dir"
cp "$qozun" "$dir/qozun.exe"
cp "$qozun" "$dir/QOZEXTRAPROC.exe"
cp "$probe" "$dir/mutex_probe.exe"
mkdir -p "$dir/empty"
cp "$qozun" "$dir/empty/qozun.exe"
cd "$dir"
# A small definition beside the uninstaller, as the installer leaves it.
printf '%s\r\n' '<PROGRAMINFO>' 'NAME:Sample App' 'VERSION:2.5' '</PROGRAMINFO>' \
  '<UNINSTALLFILES>' 'C:\qoze2e\sample.txt' '</UNINSTALLFILES>' >qozun.dat
echo sample >sample.txt
shots="$QOZ_ROOT/build/e2e-screenshots"
mkdir -p "$shots"


run_exe() {  # run_exe <seconds> <exe> [args...]: the program's exit code, 124 on a hang
  local seconds="$1"
  shift
  timeout "$seconds" "$QOZ_WINE" "$@" >/dev/null 2>&1
}

mutex_present() {
  run_exe 20 'C:\qoze2e\mutex_probe.exe' QOZUNINSTALL
  [ $? -eq 1 ]
}

# 1. The reserved helper name ends at once with 0 and takes nothing.
run_exe 20 'C:\qoze2e\QOZEXTRAPROC.exe'
code=$?
[ $code -eq 0 ] && pass "QOZEXTRAPROC.exe ends with 0" || fail "QOZEXTRAPROC.exe exit code $code"

# 2. The access-control extraction and the after-restart mode end with 0.
for args in "/GETSETACL" "/procreg:C:\\ProgramData\\X /WTS1"; do
  run_exe 20 'C:\qoze2e\qozun.exe' $args
  code=$?
  [ $code -eq 0 ] && pass "qozun.exe $args ends with 0" || fail "qozun.exe $args exit code $code"
done

# 3. The working run holds the uninstall mutex while its dialog is up; closing the dialog
#    ends the run with 0 and frees the mutex.
if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null; then
  mutex_present && fail "the mutex exists before the working run"
  "$QOZ_WINE" 'C:\qoze2e\qozun.exe' 'C:\qoze2e\qozun.dat' /PP >/dev/null 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --class qozun.exe 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    fail "the working run showed no dialog"
  else
    pass "the working run shows its dialog"
    mutex_present && pass "the working run holds QOZUNINSTALL" || fail "no QOZUNINSTALL mutex"
    # Real key presses, not events sent to one window: a sent Alt whose window is gone before
    # its release stays down in the Wine server and turns every later Enter into Alt+Enter.
    press "$window" alt+F4
  fi
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the working run did not end after its dialog was closed"
    kill "$pid" 2>/dev/null
  else
    wait "$pid"
    code=$?
    [ $code -eq 0 ] && pass "closing the dialog ends the run with 0" || fail "exit code $code"
    mutex_present && fail "the mutex outlives the run" || pass "the mutex is gone with the run"
  fi
else
  fail "no display for the working run"
fi

# Waits for a process started in the background; its exit code, 124 when it goes on.
wait_for() {  # wait_for <pid> <tenths of a second>
  for _ in $(seq 1 "$2"); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then
    kill "$1" 2>/dev/null
    return 124
  fi
  wait "$1"
}

temp_copies() { find "$WINEPREFIX/drive_c/users" -path '*Temp/qozun-*/qozun.exe' 2>/dev/null | sort; }

if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null; then
  # The translation dump: "/LANGDIAG" writes the table into the current folder as UTF-16 text
  # with its mark, and the start goes on: a copying run, whose definition path "/LANGDIAG"
  # cannot be read, which its message says.
  rm -f QOZSetup-UninstallTranslations.txt
  "$QOZ_WINE" 'C:\qoze2e\qozun.exe' /LANGDIAG >/dev/null 2>&1 &
  langdiag_pid=$!
  window=$(find_window '^Notice$' 150)
  [ -n "$window" ] && press "$window" Return
  wait_for "$langdiag_pid" 100
  code=$?
  if [ -n "$window" ] && [ $code -eq 0 ] &&
    [ "$(head -c 2 QOZSetup-UninstallTranslations.txt 2>/dev/null | xxd -p)" = fffe ] &&
    iconv -f UTF-16 -t UTF-8 QOZSetup-UninstallTranslations.txt | grep -q '^\[BEGINSERIES:12000\]'; then
    pass "/LANGDIAG writes the translation table and the start goes on"
  else
    fail "/LANGDIAG: exit code $code, file $(ls -la QOZSetup-UninstallTranslations.txt 2>&1)"
  fi

  # 4. Started as the list of installed programs starts it: no arguments, from the program
  #    folder. The first process ends with 0; its copy runs from a new folder under the
  #    temporary folder with the definition's path and " /PP", and asks the question.
  before=$(temp_copies)
  run_exe 30 'C:\qoze2e\qozun.exe'
  code=$?
  [ $code -eq 0 ] && pass "the copying run ends with 0" || fail "the copying run: exit code $code"
  window=$(find_window '^Sample App Uninstall$' 150)
  new_copy=$(comm -13 <(echo "$before") <(temp_copies) | head -n 1)
  if [ -z "$window" ]; then
    fail "the copy showed no confirmation dialog"
  else
    pass "the copy shows the confirmation dialog"
    sleep 0.5
    import -window root "$shots/confirm-english.png" 2>/dev/null
    if [ -n "$new_copy" ]; then
      pass "the copy runs from $(basename "$(dirname "$new_copy")") under the temporary folder"
    else
      fail "no new copy folder under the temporary folder"
    fi
    copy_line=$(ps -eo args | grep -i 'qozun-[0-9a-f]*\\qozun.exe' | grep -v grep | head -n 1)
    case "$copy_line" in
      *'C:\qoze2e\qozun.dat'*' /PP'*) pass "the copy's arguments: the definition and /PP" ;;
      *) fail "the copy's command line: '$copy_line'" ;;
    esac
    # No: Tab from Yes to No, then Enter. No hides the definition and makes it read-only.
    copy_pid=$(pgrep -f 'qozun-[0-9a-f]*.qozun.exe' | head -n 1)
    press "$window" Tab Return
    for _ in $(seq 1 100); do
      [ -n "$(find_window '^Sample App Uninstall$' 1)" ] || break
      sleep 0.1
    done
    if [ -n "$(find_window '^Sample App Uninstall$' 1)" ]; then
      fail "No did not end the copy"
    else
      pass "No ends the copy"
      [ "$(stat -c %a qozun.dat)" != "$(stat -c %a sample.txt)" ] &&
        pass "No makes the definition read-only" || fail "the definition is still writable"
    fi
    for _ in $(seq 1 50); do
      [ -n "$copy_pid" ] && kill -0 "$copy_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$copy_pid" ] && kill -0 "$copy_pid" 2>/dev/null && fail "the copy still runs"
  fi
  chmod u+w qozun.dat
  "$QOZ_WINE" attrib -r -h 'C:\qoze2e\qozun.dat' >/dev/null 2>&1

  # Starts qozun.exe, waits for a window of that name, photographs it and presses Enter, as a
  # person answers a box; the run must end with 0.
  answer_box() {  # answer_box <what> <window name regex> <screenshot> <exe> [args...]
    local what="$1" name="$2" shot="$3"
    shift 3
    "$QOZ_WINE" "$@" >/dev/null 2>&1 &
    local pid=$!
    local window
    window=$(find_window "$name" 300)
    if [ -n "$window" ]; then
      sleep 0.5
      import -window root "$shots/$shot" 2>/dev/null
      press "$window" Return
    fi
    wait_for "$pid" 100
    local code=$?
    [ -n "$window" ] && [ $code -eq 0 ] && pass "$what ends with 0" ||
      fail "$what: window '${window}', exit code $code"
  }

  # 5. "/?" shows the help in the system's message box; OK ends the run with 0.
  answer_box "the help of /?" '^Uninstaller Command-Line Help$' help.png \
    'C:\qoze2e\qozun.exe' 'C:\qoze2e\qozun.dat' '/?'

  # 6. Without a definition: the module information; no copy is made.
  before=$(temp_copies)
  answer_box "the module information" 'Uninstall Module$' module-information.png \
    'C:\qoze2e\empty\qozun.exe'
  [ "$before" = "$(temp_copies)" ] && pass "no copy without a definition" ||
    fail "a copy was made without a definition"
fi

rm -rf "$dir"
[ $failures -eq 0 ]
