#!/usr/bin/env bash
# End to end under Wine: a folder of the program replaced, before the uninstall, by a link to
# another folder that holds files of the same names. A silent uninstall deletes the program's
# files and folders and nothing behind the link.
#   run-junction.sh <qozun.exe>
# Wine 8 makes no junctions (FSCTL_SET_REPARSE_POINT), so the link is what a junction is to
# Wine's own file system: a folder link of the host's, inside the prefix, which Wine follows
# like a junction and shows as a plain folder.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/e2e-lib.sh"

qozun="$1"
qoz_wine_check_prefix || exit 1
root="$WINEPREFIX/drive_c/qozjunction"
rm -rf "$root"
app="$root/App"
foreign="$root/Foreign"
mkdir -p "$app/Data" "$app/Logs" "$foreign"
cp "$qozun" "$app/qozun.exe"
echo program >"$app/sample.exe"
echo log >"$app/Logs/run.log"
for name in a.txt b.txt c.log; do
  echo installed >"$app/Data/$name"
  echo "someone else's" >"$foreign/$name"
done
printf '%s\r\n' '<PROGRAMINFO>' 'NAME:Junction Sample' 'VERSION:1.0' 'PROCESSCLOSEMODE:0' \
  '</PROGRAMINFO>' '<UNINSTALLFILES>' \
  'C:\qozjunction\App\sample.exe' \
  'C:\qozjunction\App\Data\a.txt' \
  'C:\qozjunction\App\Data\b.txt' \
  'C:\qozjunction\App\Data\*.log' \
  'C:\qozjunction\App\Logs\*.*<RECURSIVE>' \
  '--SETUPCREATEDFOLDERSFLAG--' \
  'C:\qozjunction\App\Data' \
  '</UNINSTALLFILES>' >"$app/qozun.dat"

# The swap: the program's Data folder goes, a link to the foreign folder takes its place. It
# stays inside the prefix, so the prefix is still sealed.
rm -rf "$app/Data"
ln -s ../Foreign "$app/Data"
qoz_wine_check_prefix || exit 1

timeout 120 "$QOZ_WINE" 'C:\qozjunction\App\qozun.exe' 'C:\qozjunction\App\qozun.dat' \
  /PP /SILENT /RUNFROMUN >/dev/null 2>&1
code=$?
[ $code -eq 0 ] && pass "the silent uninstall ends with 0" || fail "exit code $code"

lost=""
for name in a.txt b.txt c.log; do
  [ "$(cat "$foreign/$name" 2>/dev/null)" = "someone else's" ] || lost="$lost $name"
done
[ -z "$lost" ] && pass "nothing behind the link is lost" || fail "lost behind the link:$lost"
[ -d "$foreign" ] && pass "the foreign folder stays" || fail "the foreign folder is gone"
[ ! -e "$app/sample.exe" ] && pass "the program's own file is deleted" ||
  fail "the program's own file stays"
[ ! -e "$app/Logs/run.log" ] && pass "the program's own folder is emptied" ||
  fail "the program's Logs folder keeps its file"

rm -rf "$root"
[ $failures -eq 0 ]
