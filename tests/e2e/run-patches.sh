#!/usr/bin/env bash
# End-to-end check of the patch order under Wine: a main program with two patches, A installed
# before B. Removing A is refused with a notice naming B; B is removed silently and takes its
# line out of the main program's definition, which keeps its encoding; then A may go.
#   run-patches.sh <qozun.exe>
# Needs the test prefix (scripts/wine-env.sh) and a display.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

qozun="$1"
qoz_wine_check_prefix || exit 1
[ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null || { echo "e2e FAIL: no display"; exit 1; }
dir="$WINEPREFIX/drive_c/qozpatch"
shots="$QOZ_ROOT/build/e2e-screenshots"
rm -rf "$dir"
mkdir -p "$dir/Main/PatchA" "$dir/Main/PatchB" "$shots"
cd "$dir/Main"


gone() {  # gone <window name regex>: the window is no longer there within 10 seconds
  for _ in $(seq 1 100); do
    [ -n "$(find_window "$1" 1)" ] || return 0
    sleep 0.1
  done
  return 1
}

# Text files as the installer writes them: CR LF line ends; the main definition in UTF-16 with
# its byte-order mark.
crlf() { printf '%s\r\n' "$@"; }
utf16() { { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; }; }

line_a='C:\qozpatch\Main\PatchA\qozun.exe C:\qozpatch\Main\PatchA\qozun.dat /AUTO'
line_b='C:\qozpatch\Main\PatchB\qozun.exe C:\qozpatch\Main\PatchB\qozun.dat /AUTO'
crlf '<PROGRAMINFO>' 'NAME:Main Program' '</PROGRAMINFO>' '<RUNPROGRAMS>' "$line_b" "$line_a" \
  '</RUNPROGRAMS>' '<UNINSTALLFILES>' 'C:\qozpatch\Main\main.txt' '</UNINSTALLFILES>' |
  utf16 >qozun.dat
crlf '<PROGRAMINFO>' 'NAME:Main Program' '</PROGRAMINFO>' '<RUNPROGRAMS>' "$line_a" \
  '</RUNPROGRAMS>' '<UNINSTALLFILES>' 'C:\qozpatch\Main\main.txt' '</UNINSTALLFILES>' |
  utf16 >expected-after-b.dat
cp qozun.dat original.dat
echo main >main.txt
for patch in A B; do
  version=1.0
  [ $patch = B ] && version=2.0
  cp "$qozun" "Patch$patch/qozun.exe"
  echo "patch $patch" >"Patch$patch/fix$patch.txt"
  crlf '<PROGRAMINFO>' "NAME:Patch $patch" "VERSION:$version" 'TYPE:Patch' \
    'MANUALUNINSTALLSUPPORT:YES' '</PROGRAMINFO>' '<MISCELLANEOUS>' \
    'ADDEDAUTORUNUNINSTALLTO:C:\qozpatch\Main\qozun.dat' '</MISCELLANEOUS>' '<UNINSTALLFILES>' \
    "C:\\qozpatch\\Main\\Patch$patch\\fix$patch.txt" '</UNINSTALLFILES>' >"Patch$patch/qozun.dat"
done

# 1. Patch A, as the list of installed programs starts it: refused before any question, with a
#    notice naming patch B and its version. Nothing is removed and the main definition stays.
timeout 60 "$QOZ_WINE" 'C:\qozpatch\Main\PatchA\qozun.exe' 'C:\qozpatch\Main\PatchA\qozun.dat' \
  >/dev/null 2>&1 &
window=$(find_window '^Notice$' 200)
if [ -z "$window" ]; then
  fail "removing patch A showed no notice"
else
  sleep 0.5
  import -window root "$shots/patch-order-refused.png" 2>/dev/null
  [ -z "$(find_window 'Patch A Uninstall$' 1)" ] && pass "patch A is refused before the question" ||
    fail "the confirmation dialog is up beside the refusal"
  press "$window" Return
  gone '^Notice$' && pass "OK ends the refused run" || fail "the notice stays after OK"
fi
wait
[ -f PatchA/fixA.txt ] && pass "patch A's file stays" || fail "patch A's file is gone"
cmp -s qozun.dat original.dat && pass "the main definition is unchanged" ||
  fail "the refusal changed the main definition"
[ $((0$(stat -c %a PatchA/qozun.dat) & 0200)) -eq 0 ] && pass "patch A's definition is read-only again" ||
  fail "patch A's definition is writable"
chmod u+w PatchA/qozun.dat
"$QOZ_WINE" attrib -r -h 'C:\qozpatch\Main\PatchA\qozun.dat' >/dev/null 2>&1

# 2. Patch B, the newest, silently: its file goes and its line leaves the main definition,
#    which keeps its UTF-16 encoding and everything else.
timeout 120 "$QOZ_WINE" 'C:\qozpatch\Main\PatchB\qozun.exe' 'C:\qozpatch\Main\PatchB\qozun.dat' \
  /SILENT >/dev/null 2>&1
code=$?
[ $code -eq 0 ] && pass "patch B's silent uninstall ends with 0" || fail "patch B: exit code $code"
[ ! -e PatchB/fixB.txt ] && pass "patch B's file is removed" || fail "patch B's file stays"
cmp -s qozun.dat expected-after-b.dat && pass "patch B's line left the main definition, as UTF-16" ||
  fail "main definition after patch B: $(iconv -f UTF-16 -t UTF-8 qozun.dat | tr -d '\r' | tr '\n' '|')"
[ ! -e PatchB/untemp.dat ] && pass "no rewrite file stays" || fail "untemp.dat stays"

# 3. Patch A is now the newest: it gets its confirmation dialog.
timeout 60 "$QOZ_WINE" 'C:\qozpatch\Main\PatchA\qozun.exe' 'C:\qozpatch\Main\PatchA\qozun.dat' \
  >/dev/null 2>&1 &
window=$(find_window '^Patch A Uninstall$' 200)
if [ -z "$window" ]; then
  fail "patch A got no confirmation dialog once B was gone"
else
  pass "patch A may go once B is gone"
  press "$window" Tab Return
  gone '^Patch A Uninstall$' || fail "No did not end patch A's run"
fi
wait

cd /
rm -rf "$dir"
[ $failures -eq 0 ]
