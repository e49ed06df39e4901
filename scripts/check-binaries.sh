#!/usr/bin/env bash
# Checks the shipped executables as Windows will load them: the x86 qozun.exe is a 32-bit GUI
# image for i386, the x64 one a PE32+ image; neither imports a MinGW runtime DLL; both carry
# the manifest (requireAdministrator) and the version resource; neither carries its debugging
# information, which lies beside it in <exe>.debug; the x86 one imports only
# functions that Windows XP SP3 has (scripts/xp-sp3-imports.txt); each carries as RCDATA 10
# exactly the ACL tool its build made (build/win-x64/qozacl.exe, and for the x86 build the one
# of its x86_64 sub-build, qozacl-x64/qozacl.exe), a 64-bit console program.
#   check-binaries.sh <x86 qozun.exe> <x64 qozun.exe>
set -uo pipefail
failures=0
fail() { echo "binaries FAIL: $*"; failures=$((failures + 1)); }

check() {  # check <exe> <objdump> <format> <magic>
  local exe="$1" objdump="$2" format="$3" magic="$4" dump
  if [ ! -f "$exe" ]; then fail "$exe is missing"; return; fi
  dump=$("$objdump" -p "$exe")
  grep -q "file format $format" <<<"$dump" || fail "$exe is not $format"
  grep -q "($magic)" <<<"$dump" || fail "$exe is not $magic"
  grep -q "Subsystem.*(Windows GUI)" <<<"$dump" || fail "$exe is not a GUI program"
  if grep -iE "DLL Name: (libgcc|libstdc|libwinpthread|libssp)" <<<"$dump"; then
    fail "$exe imports a MinGW runtime DLL"
  fi
  # Resource types 0x10 (RT_VERSION) and 0x18 (RT_MANIFEST) at the top of .rsrc.
  grep -q "Entry: ID: 0x000010" <<<"$dump" || fail "$exe has no version resource"
  grep -q "Entry: ID: 0x000018" <<<"$dump" || fail "$exe has no manifest"
  grep -q 'level="requireAdministrator"' "$exe" || fail "$exe's manifest does not require administrator rights"
  grep -q 'Microsoft.Windows.Common-Controls' "$exe" || fail "$exe's manifest lacks common controls 6"
  # The debugging information stays beside the program, linked from it (.gnu_debuglink).
  local sections
  sections=$("$objdump" -h "$exe")
  grep -q " \.debug_" <<<"$sections" && fail "$exe carries its debugging information"
  grep -q " \.gnu_debuglink" <<<"$sections" || fail "$exe has no link to its debugging information"
  [ -f "$exe.debug" ] || fail "$exe.debug is missing"
  echo "binaries: $(basename "$(dirname "$exe")")/$(basename "$exe"): $format $magic GUI, $(grep -c 'DLL Name' <<<"$dump") system DLLs, $(stat -c %s "$exe") bytes"
}

check "$1" i686-w64-mingw32-objdump pei-i386 PE32
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ -f "$1" ]; then
  unknown=$(comm -23 <("$here/pe-imports.sh" i686-w64-mingw32-objdump "$1") \
                     <(grep -v '^#' "$here/xp-sp3-imports.txt" | sort -u))
  if [ -n "$unknown" ]; then
    fail "$1 imports functions not on the Windows XP SP3 list (look them up at run time, or add them to scripts/xp-sp3-imports.txt once checked):"$'\n'"$unknown"
  else
    echo "binaries: x86 imports are all on the Windows XP SP3 list"
  fi
fi
check "$2" x86_64-w64-mingw32-objdump pei-x86-64 PE32+

check_tool() {  # check_tool <qozun.exe> <qozacl.exe the build made>
  local exe="$1" tool="$2" embedded dump
  [ -f "$exe" ] || return
  if [ ! -f "$tool" ]; then fail "$tool (the ACL tool of $exe's build) is missing"; return; fi
  dump=$(x86_64-w64-mingw32-objdump -p "$tool")
  grep -q "Subsystem.*(Windows CUI)" <<<"$dump" || fail "$tool is not a console program"
  grep -q "file format pei-x86-64" <<<"$dump" || fail "$tool is not a 64-bit program"
  embedded=$(mktemp)
  if ! python3 "$here/pe-resource.py" "$exe" 10 10 >"$embedded"; then
    fail "$exe carries no RCDATA 10"
  elif ! cmp -s "$embedded" "$tool"; then
    fail "$exe's RCDATA 10 ($(stat -c %s "$embedded") bytes) is not $tool ($(stat -c %s "$tool") bytes)"
  else
    echo "binaries: $(basename "$(dirname "$exe")")/$(basename "$exe") carries $(basename "$tool") as RCDATA 10 ($(stat -c %s "$tool") bytes, sha256 $(sha256sum "$tool" | cut -c1-16))"
  fi
  rm -f "$embedded"
}
check_tool "$1" "$(dirname "$1")/qozacl-x64/qozacl.exe"
check_tool "$2" "$(dirname "$2")/qozacl.exe"
[ $failures -eq 0 ]
