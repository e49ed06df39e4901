#!/usr/bin/env bash
# End-to-end check of the shipped 32-bit qozun.exe on 64-bit Windows as 32-bit Wine shows it:
# real WOW64 file-system redirection (System32 seen by a 32-bit process is SysWOW64) and real
# registry views (the 32-bit view under Wow6432Node).
#   run-x86.sh <32-bit qozun.exe>
# Needs a prefix with its 32-bit side, inside scripts/i386-emulation.sh, and a display.
#
# Two installations are uninstalled silently, each as the list of installed programs starts
# it (a copying run, then the working copy in the temporary folder):
#  - a 32-bit one (64BITMODE:0) in Program Files (x86): its System32 entries are SysWOW64's
#    files, except the one tagged <64BIT>, for which the redirection goes off and comes back on;
#    its keys are in the 32-bit view; a <64BIT> system-file backup goes back to the real
#    System32;
#  - a 64-bit one (64BITMODE:1) in Program Files: redirection off for the whole run, so its
#    System32 entries are the real System32's, except the one tagged <32BIT>; its keys are in
#    the 64-bit view; a 32-bit system-file backup goes back to SysWOW64.
# Each has look-alikes of the same names in the other System folder and in the other registry
# view. The machine diff (every file's checksum under drive_c, and HKLM\Software in both views)
# must show exactly the installation's items gone, the backups restored, and nothing else
# changed. Then the confirmation dialog of the 32-bit build is answered with Enter, and its
# picture kept. Every start of a 32-bit program costs seconds under the emulator, so there are
# five: two for each uninstall and one for the dialog.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/wine-env.sh"
source "$here/../e2e/e2e-lib.sh"

qozun="$1"
qoz_wine_emulating_i386 || { echo "e2e FAIL: not inside scripts/i386-emulation.sh"; exit 1; }
qoz_wine_check_prefix || exit 1
[ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null || { echo "e2e FAIL: no display"; exit 1; }
work="$QOZ_ROOT/build/x86-e2e"
shots="$QOZ_ROOT/build/gallery"
rm -rf "$work"
mkdir -p "$work" "$shots"

# The Linux path of a C: path in the prefix (letter case as the prefix has it).
unix_path() {  # unix_path <C:\...>
  local rest="${1#[Cc]:\\}"
  printf '%s/drive_c/%s\n' "$WINEPREFIX" "${rest//\\//}"
}
put() {  # put <C:\...> <text>: a file of CR LF lines, its folder made
  local target
  target=$(unix_path "$1")
  mkdir -p "$(dirname "$target")"
  printf '%s\r\n' "$2" >"$target"
}
reg() { "$QOZ_WINE" reg "$@" >/dev/null 2>&1; }
crlf() { printf '%s\r\n' "$@"; }

SYS='C:\windows\system32'
A='C:\Program Files (x86)\QOZ X86 Sample'
B='C:\Program Files\QOZ X64 Sample'
SOFT='HKLM\SOFTWARE'
UNINST='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'

# --- the two installations and their look-alikes ------------------------------------------------
install_32() {
  mkdir -p "$(unix_path "$A")"
  cp "$qozun" "$(unix_path "$A")/qozun.exe"
  put "$A\\sample.exe" 'the 32-bit sample program'
  put "$A\\Data\\settings.ini" '[Sample]'
  # The System32 entries a 32-bit process reaches in SysWOW64, and their look-alikes.
  for name in qozx86-a qozx86-c; do
    put "C:\\windows\\syswow64\\$name.dll" "$name, installed (32-bit)"
    put "$SYS\\$name.dll" "$name of another program (64-bit)"
  done
  put "$SYS\\qozx86-b.dll" 'qozx86-b, installed (64-bit)'
  put 'C:\windows\syswow64\qozx86-b.dll' 'qozx86-b of another program (32-bit)'
  # A 64-bit system file the installation replaced, backed up, and its 32-bit look-alike.
  put "$SYS\\qozx86-sys.dll" 'qozx86-sys, the newer version (64-bit)'
  put 'C:\windows\syswow64\qozx86-sys.dll' 'qozx86-sys of another program (32-bit)'
  put "$A\\SystemFileBackups\\qozx86-sys.dll" 'qozx86-sys, the older version (64-bit)'
  put "$A\\SystemFileBackups\\ovindex.dat" "qozx86-sys.dll<TO>$SYS\\qozx86-sys.dll<64BIT>"
  crlf '<PROGRAMINFO>' 'NAME:QOZ X86 Sample' 'VERSION:1.0' '64BITMODE:0' '</PROGRAMINFO>' \
    '<MISCELLANEOUS>' 'LANGUAGE:100' 'OVFOLDERNUM:0' 'SFBFOLDERNUM:0' '</MISCELLANEOUS>' \
    '<REGISTRY>' 'DELETEKEY:HKEY_LOCAL_MACHINE\SOFTWARE\QOZ X86 Sample' \
    'DELETEKEY:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QOZ X86 Sample' \
    '</REGISTRY>' '<UNINSTALLFILES>' \
    "$A\\sample.exe" "$A\\Data\\settings.ini" \
    "$SYS\\qozx86-a.dll<NOREG>" "$SYS\\qozx86-b.dll<64BIT><NOREG>" "$SYS\\qozx86-c.dll<NOREG>" \
    "$A\\qozun.exe" "$A\\Data" '--SETUPCREATEDFOLDERSFLAG--' "$A" '</UNINSTALLFILES>' \
    >"$(unix_path "$A")/qozun.dat"
  # Its keys in the 32-bit view; look-alikes of the same names in the 64-bit view.
  reg add "$SOFT\\QOZ X86 Sample" /v Path /d "$A" /f /reg:32
  reg add "$UNINST\\QOZ X86 Sample" /v DisplayName /d 'QOZ X86 Sample' /f /reg:32
  reg add "$SOFT\\QOZ X86 Sample" /v Owner /d 'another program (64-bit view)' /f /reg:64
  reg add "$UNINST\\QOZ X86 Sample" /v DisplayName /d 'another program' /f /reg:64
}

install_64() {
  mkdir -p "$(unix_path "$B")"
  cp "$qozun" "$(unix_path "$B")/qozun.exe"
  put "$B\\sample.exe" 'the 64-bit sample program'
  for name in qozx64-a qozx64-c; do
    put "$SYS\\$name.dll" "$name, installed (64-bit)"
    put "C:\\windows\\syswow64\\$name.dll" "$name of another program (32-bit)"
  done
  put 'C:\windows\syswow64\qozx64-b.dll' 'qozx64-b, installed (32-bit)'
  put "$SYS\\qozx64-b.dll" 'qozx64-b of another program (64-bit)'
  # A 32-bit system file the installation replaced, backed up, and its 64-bit look-alike.
  put 'C:\windows\syswow64\qozx64-sys.dll' 'qozx64-sys, the newer version (32-bit)'
  put "$SYS\\qozx64-sys.dll" 'qozx64-sys of another program (64-bit)'
  put "$B\\SystemFileBackups\\qozx64-sys.dll" 'qozx64-sys, the older version (32-bit)'
  put "$B\\SystemFileBackups\\ovindex.dat" "qozx64-sys.dll<TO>$SYS\\qozx64-sys.dll"
  crlf '<PROGRAMINFO>' 'NAME:QOZ X64 Sample' 'VERSION:1.0' '64BITMODE:1' '</PROGRAMINFO>' \
    '<MISCELLANEOUS>' 'LANGUAGE:100' 'OVFOLDERNUM:0' 'SFBFOLDERNUM:0' '</MISCELLANEOUS>' \
    '<REGISTRY>' 'DELETEKEY:HKEY_LOCAL_MACHINE\SOFTWARE\QOZ X64 Sample' \
    'DELETEKEY:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QOZ X64 Sample' \
    '</REGISTRY>' '<UNINSTALLFILES>' \
    "$B\\sample.exe" \
    "$SYS\\qozx64-a.dll<NOREG>" "$SYS\\qozx64-b.dll<32BIT><NOREG>" "$SYS\\qozx64-c.dll<NOREG>" \
    "$B\\qozun.exe" '--SETUPCREATEDFOLDERSFLAG--' "$B" '</UNINSTALLFILES>' \
    >"$(unix_path "$B")/qozun.dat"
  reg add "$SOFT\\QOZ X64 Sample" /v Path /d "$B" /f /reg:64
  reg add "$UNINST\\QOZ X64 Sample" /v DisplayName /d 'QOZ X64 Sample' /f /reg:64
  reg add "$SOFT\\QOZ X64 Sample" /v Owner /d 'another program (32-bit view)' /f /reg:32
  reg add "$UNINST\\QOZ X64 Sample" /v DisplayName /d 'another program' /f /reg:32
}

# --- the machine's state, and the difference of two states --------------------------------------
# One line an item: what names it, a tab, what it holds. "folder <path>"; "file <path>" with its
# checksum (files of 4 MB and more, Wine's own DLLs, with their size and time of change, to
# keep a state quick); "key <path>"; "value <key>|<name>" with its data. Files and folders under
# drive_c; HKLM\Software as the 64-bit reg.exe exports it, which holds the 32-bit view too
# (under Wow6432Node).
state() {  # state <file>
  local out="$1" export_file
  (cd "$WINEPREFIX/drive_c" &&
    find . -type d -printf 'folder %p\t\n' &&
    find . -type f -size -4096k -print0 | xargs -0 -r md5sum |
    awk '{ h = $1; sub(/^[0-9a-f]+  /, ""); print "file " $0 "\t" h }' &&
    find . -type f ! -size -4096k -printf 'file %p\t%s %T@\n') >"$out.files"
  export_file="$WINEPREFIX/drive_c/qozx86-state.reg"
  for _ in 1 2 3; do
    "$QOZ_WINE" reg export 'HKLM\Software' 'C:\qozx86-state.reg' /y >/dev/null 2>&1
    [ -s "$export_file" ] && break
  done
  iconv -f UTF-16LE -t UTF-8 "$export_file" | tr -d '\r' | awk '
    /^\[/ { key = substr($0, 2, length($0) - 2); print "key " key "\t"; next }
    /^"/ || /^@=/ {
      name = $0; sub(/"?=.*/, "", name); sub(/^"/, "", name)
      data = $0; sub(/^("([^"\\]|\\.)*"|@)=/, "", data)
      print "value " key "|" name "\t" data
    }' >"$out.registry"
  rm -f "$export_file"
  # The state file itself is no item.
  cat "$out.files" "$out.registry" | grep -v 'qozx86-state\.reg' | LC_ALL=C sort >"$out"
  rm -f "$out.files" "$out.registry"
}

# Prints the difference of two states as "gone <item>", "new <item>" and "changed <item>" lines.
state_diff() {  # state_diff <before> <after>
  local before="$1" after="$2"
  cut -f1 "$before" | LC_ALL=C sort -u >"$work/before.ids"
  cut -f1 "$after" | LC_ALL=C sort -u >"$work/after.ids"
  LC_ALL=C comm -23 "$work/before.ids" "$work/after.ids" | sed 's/^/gone /'
  LC_ALL=C comm -13 "$work/before.ids" "$work/after.ids" | sed 's/^/new /'
  LC_ALL=C comm -3 "$before" "$after" | sed 's/^\t//' | cut -f1 | LC_ALL=C sort -u |
    LC_ALL=C comm -12 - <(LC_ALL=C comm -12 "$work/before.ids" "$work/after.ids") | sed 's/^/changed /'
}

# The prefix-relative form of a C: path as the state lists it ("./Program Files/...").
rel() {
  local rest="${1#[Cc]:\\}"
  printf './%s' "${rest//\\//}"
}

# Compares the difference with the expected one; prints what differs either way. Items of the
# temporary folder (the working copies) and of Wine's own bookkeeping are judged apart.
expect_diff() {  # expect_diff <what> <diff file> <expected file>
  local what="$1" actual="$2" expected="$3"
  grep -v -E "$NOISE" "$actual" | LC_ALL=C sort >"$actual.judged"
  LC_ALL=C sort "$expected" >"$expected.sorted"
  if diff -u "$expected.sorted" "$actual.judged" >"$work/diff.out"; then
    pass "$what: exactly the installation's items changed ($(wc -l <"$expected.sorted") items)"
  else
    fail "$what: the machine changed otherwise (- expected, + seen):"
    sed -n '3,$p' "$work/diff.out" | grep '^[-+]' | head -n 40
  fi
}
# Changes that are not the uninstall's: the temporary folder, where the copying run puts the
# working copy, and Wine's per-run state.
NOISE='^(new|gone|changed) (file|folder) \./users/[^/]+/(AppData/Local/)?Temp(/|$)'

# Waits until no working copy of qozun.exe runs any more (the copying run ends at once).
wait_for_copy() {  # wait_for_copy <seconds>
  for _ in $(seq 1 $(($1 * 10))); do
    pgrep -f 'qozun-[0-9a-f]*.qozun.exe' >/dev/null || return 0
    sleep 0.1
  done
  return 1
}

pending() {
  "$QOZ_WINE" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
    /v PendingFileRenameOperations 2>/dev/null | tr -d '\r'
}

# A silent run's first process waits for the working copy's exit code, so qozun.exe beside the
# definition, and with it the program folder, are deleted at the restart; the working copy
# schedules itself and its folder. The journal names them (by their short paths, as the
# pending operations hold them) and the pending operations hold them.
expect_restart() {  # expect_restart <32|64> <journal>
  local journal scheduled path missing=""
  journal=$(tr -d '\r' <"$(unix_path "$2")" 2>/dev/null)
  scheduled=$(pending)
  for pattern in 'installed files \| delete at restart \| C:\\PROG[^\\]*\\[^\\]+\\qozun\.exe' \
    'remaining files \| delete at restart \| C:\\PROG[^\\]*\\[^\\]+' \
    'own executable \| delete at restart \| C:\\users\\[^\\]+\\Temp\\[^\\]+\\qozun\.exe' \
    'own executable \| delete at restart \| C:\\users\\[^\\]+\\Temp\\[^\\]+'; do
    path=$(grep -oiE "$pattern \| done" <<<"$journal" | head -n 1 | cut -d'|' -f3 | sed 's/^ //; s/ $//')
    if [ -z "$path" ] || ! grep -qiF "$path" <<<"$scheduled"; then missing="$missing [$pattern]"; fi
  done
  [ -z "$missing" ] &&
    pass "the $1-bit run left its qozun.exe, program folder and working copy to the restart" ||
    fail "the $1-bit run did not schedule:$missing"
}

# Starts an uninstall as the list of installed programs does, silently, and waits for its
# working copy. The exit code is the copying run's.
uninstall_silently() {  # uninstall_silently <folder> <journal>
  local words
  read -ra words <<<"$1\\qozun.dat"
  timeout 300 "$QOZ_WINE" "$1\\qozun.exe" "${words[@]}" /SILENT "/JOURNAL:$2" >/dev/null 2>&1
  local code=$?
  sleep 1
  wait_for_copy 300 || fail "the working copy of $1 still runs after 300 seconds"
  return $code
}

# --- 1. the 32-bit installation ----------------------------------------------------------------
rm -f "$(unix_path 'C:\qozx86-32.log')" "$(unix_path 'C:\qozx86-64.log')"
install_32
install_64
state "$work/installed.txt"

started=$SECONDS
uninstall_silently "$A" 'C:\qozx86-32.log'
code=$?
echo "  (the 32-bit uninstall took $((SECONDS - started)) s)"
[ $code -eq 0 ] && pass "the 32-bit installation's copying run ends with 0" ||
  fail "the 32-bit installation's copying run: exit code $code"
state "$work/after-32.txt"
state_diff "$work/installed.txt" "$work/after-32.txt" >"$work/diff-32.txt"
{
  for item in "$A\\sample.exe" "$A\\Data\\settings.ini" "$A\\qozun.dat" \
    'C:\windows\syswow64\qozx86-a.dll' "$SYS\\qozx86-b.dll" 'C:\windows\syswow64\qozx86-c.dll' \
    "$A\\SystemFileBackups\\qozx86-sys.dll" "$A\\SystemFileBackups\\ovindex.dat"; do
    echo "gone file $(rel "$item")"
  done
  for item in "$A\\Data" "$A\\SystemFileBackups"; do echo "gone folder $(rel "$item")"; done
  echo "changed file $(rel "$SYS\\qozx86-sys.dll")"
  for key in 'QOZ X86 Sample' 'Microsoft\Windows\CurrentVersion\Uninstall\QOZ X86 Sample'; do
    echo "gone key HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\$key"
  done
  echo 'gone value HKEY_LOCAL_MACHINE\Software\Wow6432Node\QOZ X86 Sample|Path'
  echo 'gone value HKEY_LOCAL_MACHINE\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\QOZ X86 Sample|DisplayName'
  echo "new file ./qozx86-32.log"
} >"$work/expected-32.txt"
expect_diff "32-bit installation" "$work/diff-32.txt" "$work/expected-32.txt"
[ "$(tr -d '\r' <"$(unix_path "$SYS\\qozx86-sys.dll")")" = 'qozx86-sys, the older version (64-bit)' ] &&
  pass "the <64BIT> system-file backup is back in the real System32" ||
  fail "System32\\qozx86-sys.dll: $(cat "$(unix_path "$SYS\\qozx86-sys.dll")")"
expect_restart 32 'C:\qozx86-32.log'

# --- 2. the 64-bit installation ----------------------------------------------------------------
started=$SECONDS
uninstall_silently "$B" 'C:\qozx86-64.log'
code=$?
echo "  (the 64-bit uninstall took $((SECONDS - started)) s)"
[ $code -eq 0 ] && pass "the 64-bit installation's copying run ends with 0" ||
  fail "the 64-bit installation's copying run: exit code $code"
state "$work/after-64.txt"
state_diff "$work/after-32.txt" "$work/after-64.txt" >"$work/diff-64.txt"
{
  for item in "$B\\sample.exe" "$B\\qozun.dat" "$SYS\\qozx64-a.dll" \
    'C:\windows\syswow64\qozx64-b.dll' "$SYS\\qozx64-c.dll" \
    "$B\\SystemFileBackups\\qozx64-sys.dll" "$B\\SystemFileBackups\\ovindex.dat"; do
    echo "gone file $(rel "$item")"
  done
  echo "gone folder $(rel "$B\\SystemFileBackups")"
  echo "changed file $(rel 'C:\windows\syswow64\qozx64-sys.dll')"
  for key in 'QOZ X64 Sample' 'Microsoft\Windows\CurrentVersion\Uninstall\QOZ X64 Sample'; do
    echo "gone key HKEY_LOCAL_MACHINE\\Software\\$key"
  done
  echo 'gone value HKEY_LOCAL_MACHINE\Software\QOZ X64 Sample|Path'
  echo 'gone value HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\QOZ X64 Sample|DisplayName'
  echo "new file ./qozx86-64.log"
} >"$work/expected-64.txt"
expect_diff "64-bit installation" "$work/diff-64.txt" "$work/expected-64.txt"
[ "$(tr -d '\r' <"$(unix_path 'C:\windows\syswow64\qozx64-sys.dll')")" = \
  'qozx64-sys, the older version (32-bit)' ] &&
  pass "the 32-bit system-file backup is back in SysWOW64" ||
  fail "SysWOW64\\qozx64-sys.dll: $(cat "$(unix_path 'C:\windows\syswow64\qozx64-sys.dll')")"
expect_restart 64 'C:\qozx86-64.log'

# The restart carries out what waits for it: both program folders and the working copies go.
qoz_wine_stop_server
qoz_wine_cut_links
qoz_wine_check_prefix || exit 1
"$QOZ_WINE" wineboot -r >/dev/null 2>&1
"$WINESERVER" -w
qoz_wine_cut_links
qoz_wine_check_prefix || exit 1
# The server outlives this script: it must not hold the test's output open.
qoz_wine_start_server >/dev/null 2>&1 || exit 1
left=$(ls -d "$(unix_path "$A")" "$(unix_path "$B")" "$WINEPREFIX"/drive_c/users/*/Temp/qozun-* 2>/dev/null)
[ -z "$left" ] && pass "after the restart both program folders and the working copies are gone" ||
  fail "after the restart still there: $left"

# --- 3. the confirmation dialog, answered with Enter -------------------------------------------
D='C:\qozx86dialog'
mkdir -p "$(unix_path "$D")"
cp "$qozun" "$(unix_path "$D")/qozun.exe"
put "$D\\sample.txt" 'sample'
crlf '<PROGRAMINFO>' 'NAME:QOZ X86 Sample' 'VERSION:1.0' '64BITMODE:0' '</PROGRAMINFO>' \
  '<UNINSTALLFILES>' "$D\\sample.txt" '</UNINSTALLFILES>' >"$(unix_path "$D")/qozun.dat"
"$QOZ_WINE" "$D\\qozun.exe" "$D\\qozun.dat" /PP >/dev/null 2>&1 &
pid=$!
window=$(find_window '^QOZ X86 Sample Uninstall$' 1200)
if [ -z "$window" ]; then
  fail "the 32-bit build showed no confirmation dialog"
else
  sleep 0.5
  import -window "$window" "$shots/x86-confirm.png" 2>/dev/null
  [ -s "$shots/x86-confirm.png" ] && pass "the confirmation dialog's picture is in build/gallery" ||
    fail "no picture of the confirmation dialog"
  # Enter presses Yes, the button with the focus. The uninstall runs in the dialog; every
  # dialog that follows (the completion dialog, "... Uninstalled") is answered with Enter too,
  # again when it is still there after ten seconds, until the run ends.
  press "$window" Return
  answered=" $window "
  deadline=$((SECONDS + 300))
  while [ $SECONDS -lt $deadline ] && kill -0 "$pid" 2>/dev/null; do
    for next in $(xdotool search --onlyvisible --name '^QOZ X86 Sample Uninstall' 2>/dev/null); do
      [[ "$answered" == *" $next "* ]] && continue
      sleep 0.5
      press "$next" Return
      answered="$answered$next "
      ( sleep 10; xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$next" &&
        press "$next" Return ) &
    done
    sleep 0.2
  done
fi
deadline=$((SECONDS + 120))
while [ $SECONDS -lt $deadline ]; do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  fail "the dialog's run did not end"
  kill "$pid" 2>/dev/null
else
  wait "$pid"
  code=$?
  [ $code -eq 0 ] && [ ! -e "$(unix_path "$D\\sample.txt")" ] &&
    pass "Enter answers Yes: the file is gone and the run ends with 0" ||
    fail "after Enter: exit code $code, sample.txt $(ls "$(unix_path "$D")" 2>&1 | tr '\n' ' ')"
fi
rm -rf "$(unix_path "$D")"

echo "x86 e2e: $failures failure(s)"
[ $failures -eq 0 ]
