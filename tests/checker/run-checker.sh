#!/usr/bin/env bash
# qozcheck on two definitions. The demo program's, as tests/demo/demo-app.sh writes it, must
# come out clean or with warnings only. tests/checker/adversarial.dat, held in the Program Files
# folder itself, must give exit code 2 and the protected program folder, and every line of it
# must be flagged except its markers and the two benign lines (the program's name and the
# folder C:\App that setup created), which must not be.
#   tests/checker/run-checker.sh <qozcheck> <source root>
set -uo pipefail
checker="$1"
root="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "checker: $*"
  failures=$((failures + 1))
}

# shellcheck source=../demo/demo-app.sh
source "$root/tests/demo/demo-app.sh"
demo_definition >"$work/demo.dat"
"$checker" "$work/demo.dat" >"$work/demo.out"
code=$?
cat "$work/demo.out"
[ $code -eq 0 ] || [ $code -eq 1 ] || fail "the demo's definition gave exit code $code, not 0 or 1"

adversarial="$root/tests/checker/adversarial.dat"
"$checker" --at 'C:\Program Files\qozun.dat' "$adversarial" >"$work/adversarial.out"
code=$?
cat "$work/adversarial.out"
[ $code -eq 2 ] || fail "the adversarial definition gave exit code $code, not 2"
grep -q '\[protected-program-folder\]$' "$work/adversarial.out" ||
  fail "the program folder C:\\Program Files is not flagged"
n=0
while IFS= read -r line || [ -n "$line" ]; do
  n=$((n + 1))
  line=${line%$'\r'}
  flagged=no
  grep -qF -- "$adversarial:$n: " "$work/adversarial.out" && flagged=yes
  case "$line" in
    '' | '<'*'>' | --SETUPCREATEDFOLDERSFLAG--) ;;
    NAME:* | 'C:\App') [ $flagged = no ] || fail "line $n is benign but flagged: $line" ;;
    *) [ $flagged = yes ] || fail "line $n is not flagged: $line" ;;
  esac
done <"$adversarial"

if [ $failures -ne 0 ]; then
  echo "checker: $failures failures"
  exit 1
fi
echo "checker: the demo's definition passes, every adversarial line is flagged"
