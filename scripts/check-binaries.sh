#!/usr/bin/env bash
# Checks the shipped executables as Windows will load them: the x86 qozun.exe is a 32-bit GUI
# image for i386, the x64 one a PE32+ image; neither imports a MinGW runtime DLL; both carry
# the manifest (requireAdministrator) and the version resource; the x86 one imports only
# functions that Windows XP SP3 has (scripts/xp-sp3-imports.txt).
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
  echo "binaries: $(basename "$(dirname "$exe")")/$(basename "$exe"): $format $magic GUI, $(grep -c 'DLL Name' <<<"$dump") system DLLs"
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
[ $failures -eq 0 ]
