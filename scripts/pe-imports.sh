#!/usr/bin/env bash
# Prints the functions a Windows executable imports, one "dll function" line each (the DLL's
# name in lower case), sorted.
#   pe-imports.sh <objdump> <exe>
set -euo pipefail
"$1" -p "$2" | awk '
  /DLL Name:/ { dll = tolower($3); next }
  /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+$/ && dll != "" { print dll, $NF }
  /^$/ { }' | sort -u
