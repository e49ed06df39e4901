#!/usr/bin/env bash
# The fuzzing campaign: runs each target named (all of them by default) for the given number
# of seconds through fuzz/run.sh (clang, libFuzzer, address and undefined-behaviour
# sanitizers), and adds a line per run to fuzz/totals.tsv: the date, the target, the seconds,
# the executions, the new inputs and the outcome ("clean", or "finding" with the crash file
# left in build/fuzz). It then prints each target's running total. A session spreads the
# campaign over its free cores; the totals carry it over to the next.
#   fuzz/campaign.sh <seconds> [target...]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:?seconds per target}"
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(text definition task acl split switches patchlist)
totals="$root/fuzz/totals.tsv"
[ -f "$totals" ] || printf 'date\ttarget\tseconds\texecutions\tnew inputs\toutcome\n' >"$totals"
for target in "${targets[@]}"; do
  log="$root/build/fuzz/campaign-$target.log"
  mkdir -p "$root/build/fuzz"
  bash "$root/fuzz/run.sh" "$seconds" "$target" >"$log" 2>&1
  code=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  added=$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -1)
  outcome=clean
  [ $code -eq 0 ] || outcome="finding (see $log)"
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%F)" "$target" "$seconds" "${runs:-0}" \
    "${added:-0}" "$outcome" >>"$totals"
  echo "fuzz: $target: ${runs:-0} executions in $seconds s, $outcome"
done
echo "fuzz: running totals (executions, CPU seconds, runs with findings)"
awk -F '\t' 'NR > 1 { runs[$2] += $4; secs[$2] += $3; if ($6 != "clean") bad[$2]++ }
  END { for (t in runs) printf "  %-11s %12d %8d %3d\n", t, runs[t], secs[t], bad[t] }' \
  "$totals" | sort
