#!/usr/bin/env bash
# The layers point one way: a folder of the program includes only itself and the folders
# below it. The order is written once, in the layout table of the README (the folders before
# the table's first blank line, top first); this check reads it from there.
#   tests/layers/check-layers.sh [<source root>]
# Exceptions, which sit above every layer: the Windows entry points
# (platform/win32/WinMain.cpp, platform/win32/AclToolMain.cpp, the definition checker's
# platform/win32/CheckerMain.cpp) and the Windows test programs
# (platform/win32/testing/).
# Within platform/, the Windows port and the simulation never include each other.
set -uo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root" || exit 2

layers=()
while IFS= read -r folder; do layers+=("$folder"); done < <(
  awk '/^## Layout/ { inLayout = 1; next }
       inLayout && /^```/ { if (inBlock) exit; inBlock = 1; next }
       inBlock && /^[[:space:]]*$/ { exit }
       inBlock && /^[^[:space:]]/ { sub(/\/.*/, "", $1); print $1 }' README.md)
if [ ${#layers[@]} -lt 3 ]; then
  echo "layers: no layout table found in README.md" >&2
  exit 2
fi

declare -A rank=()  # a folder's place in the table, 0 at the top
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

faults=0
for layer in "${layers[@]}"; do
  [ -d "$layer" ] || continue
  own=${rank[$layer]}
  while IFS= read -r -d '' file; do
    case "$file" in
      platform/win32/WinMain.cpp | platform/win32/AclToolMain.cpp | platform/win32/CheckerMain.cpp | \
        platform/win32/testing/*) continue ;;
    esac
    while IFS= read -r line; do
      included=${line#*\"}
      included=${included%%\"*}
      target=${included%%/*}
      [ "$target" = "$included" ] && continue  # a header beside the file
      other=${rank[$target]:-}
      [ -n "$other" ] || continue              # not a layer (a generated or system header)
      if [ "$other" -lt "$own" ]; then
        echo "layers: $file includes $included, from ${target}/ above ${layer}/"
        faults=$((faults + 1))
      fi
      case "$file:$included" in
        platform/sim/*:platform/win32/* | platform/win32/*:platform/sim/*)
          echo "layers: $file includes $included: the two ports stay apart"
          faults=$((faults + 1)) ;;
      esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) -print0)
done

if [ $faults -ne 0 ]; then
  echo "layers: $faults includes point upwards (order: ${layers[*]})"
  exit 1
fi
echo "layers: every include points down (order: ${layers[*]})"
