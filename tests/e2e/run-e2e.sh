#!/usr/bin/env bash
# End-to-end checks of the real qozun.exe under Wine: the start-up run modes as a user or
# another program sees them (exit codes, the uninstall mutex, the dialog's window).
#   run-e2e.sh <qozun.exe> <mutex_probe.exe>
# Needs the test prefix (scripts/wine-env.sh) and a display for the working run.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"

qozun="$1"
probe="$2"
qoz_wine_check_prefix || exit 1
dir="$WINEPREFIX/drive_c/qoze2e"
rm -rf "$dir"
mkdir -p "$dir"
cp "$qozun" "$dir/qozun.exe"
cp "$qozun" "$dir/QOZEXTRAPROC.exe"
cp "$probe" "$dir/mutex_probe.exe"
cd "$dir"

failures=0
fail() { echo "e2e FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "e2e ok: $*"; }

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

# The translation dump: "/LANGDIAG" writes the table into the current folder as UTF-16 text
# with its mark, and the start goes on (here a copying run, which ends with 0).
rm -f QOZSetup-UninstallTranslations.txt
run_exe 20 'C:\qoze2e\qozun.exe' /LANGDIAG
code=$?
if [ $code -eq 0 ] && [ "$(head -c 2 QOZSetup-UninstallTranslations.txt 2>/dev/null | xxd -p)" = fffe ] &&
  iconv -f UTF-16 -t UTF-8 QOZSetup-UninstallTranslations.txt | grep -q '^\[BEGINSERIES:12000\]'; then
  pass "/LANGDIAG writes the translation table and the start goes on"
else
  fail "/LANGDIAG: exit code $code, file $(ls -la QOZSetup-UninstallTranslations.txt 2>&1)"
fi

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
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --window "$window" alt+F4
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

rm -rf "$dir"
[ $failures -eq 0 ]
