#!/usr/bin/env bash
# Wine benchmark of installed-file removal, side by side in one run, as one table:
#   loop:  delete_loop.exe, a bare DeleteFileW loop over the files, then RemoveDirectoryW over
#          the folders (the baseline every ratio is taken against);
#   nsis:  an NSIS uninstaller (Debian's nsis, Target amd64-unicode) with one Delete per file
#          and one RMDir per folder, run as "uninst.exe /S _?=<folder>";
#   qozun: the real qozun.exe in a silent working run (qozun.exe <definition> /PP /SILENT
#          /RUNFROMUN), no processes to close (PROCESSCLOSEMODE:0).
# For each size the same realistic tree is installed afresh before every run: 500 files a
# folder, two folders emptied by pattern entries (Logs\*.log, and Temp\ which reads as
# Temp\*.*) and a cache tree removed by a recursive entry (Cache\*.*<RECURSIVE>), 400 files
# in all, and the rest named one entry a file; the definition also holds 2,000 KEEP entries
# (the user's own settings files, none of them present) that every deletion is tested against.
# All three remove exactly the same files and folders; a run that ends with another exit code
# than 0 or leaves any of them fails the benchmark. The runs alternate loop, nsis, qozun; each
# round also runs the three over one file, so that each program's start-up can be taken off.
#
#   bench/wine-uninstall-bench.sh [--sizes N,N,...] [--rounds R] [--build DIR]
#   bench/wine-uninstall-bench.sh --files N --profile
#
# --sizes       installed files per size (default 1000,20000,61500, the most a definition takes)
# --rounds R    rounds per size (default 3); the table gives medians
# --build DIR   the win-x64 build holding qozun.exe and delete_loop.exe (default build/win-x64)
# --profile     instead of timing: qozun.exe and the loop over 1 and over N files under
#               WINEDEBUG=+relay with a logging wineserver, and under strace -c -f; prints the
#               calls per file (the difference of the two runs over N - 1): the program's own
#               Windows calls, the Nt calls, the server requests and the Linux system calls
#
# The table: for each size and program the median seconds of a whole run, files per second,
# the ratio to the loop; then the same without the start-up, and the cost per file at each
# size against the cost at the smallest (nothing may grow faster than the files).
#
# It uses a prefix of its own (build/wine-bench), sealed like every test prefix, with its own
# wineserver and a private Xvfb display; both end with the script.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

sizes="1000,20000,61500"
rounds=3
build="$root/build/win-x64"
profile=0
usage() {
  echo "usage: $0 [--sizes N,N,...] [--rounds R] [--build DIR] | --files N --profile" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes="$2"; shift 2 ;;
    --files) sizes="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --profile) profile=1; shift ;;
    *) usage ;;
  esac
done
IFS=, read -r -a size_list <<<"$sizes"
for n in "${size_list[@]}"; do
  if ! [[ "$n" =~ ^[0-9]+$ ]] || [ "$n" -lt 2 ] || [ "$n" -gt 61500 ]; then
    echo "bench: every size must be a number from 2 to 61500" >&2
    exit 2
  fi
done
[ "$rounds" -ge 1 ] 2>/dev/null || usage
if [ $profile -eq 1 ] && [ ${#size_list[@]} -ne 1 ]; then
  echo "bench: --profile takes one size (--files N)" >&2
  exit 2
fi
for program in qozun.exe delete_loop.exe; do
  if [ ! -f "$build/$program" ]; then
    echo "bench: $build/$program is missing (cmake --build --preset win-x64)" >&2
    exit 2
  fi
done
if [ $profile -eq 0 ] && ! command -v makensis >/dev/null; then
  echo "bench: makensis is missing (scripts/setup.sh installs nsis)" >&2
  exit 2
fi

export WINEPREFIX="$root/build/wine-bench"
source "$root/scripts/wine-env.sh"
source "$root/scripts/xvfb.sh"
cleanup() {
  qoz_wine_stop_server
  qoz_xvfb_stop
}
trap cleanup EXIT
qoz_xvfb_start 130 160 || exit 1
qoz_wine_make_prefix || exit 1
qoz_wine_start_server || exit 1

drive="$WINEPREFIX/drive_c"
bin="$drive/qozbench/bin"     # the programs, outside the program folder
app="$drive/qozbench/app"     # the installed program's folder
win_bin='C:\qozbench\bin'
win_app='C:\qozbench\app'
tree="$root/bench/bench_tree.py"
rm -rf "$drive/qozbench"
mkdir -p "$bin"
cp "$build/delete_loop.exe" "$bin/delete_loop.exe"

now_ns() { date +%s%N; }
seconds_since() { awk -v ns=$(($(now_ns) - $1)) 'BEGIN { printf "%.4f", ns / 1e9 }'; }

# A run that has not ended after this long waits for something (a message, say): it is ended
# and counts as failed (exit code 124).
limit_s() { echo $((120 + $1 / 50)); }

# Where the Windows programs' own output goes (the profile keeps Wine's trace there).
wine_err=/dev/null

failures=0
fail() { echo "bench FAIL: $*"; failures=$((failures + 1)); }

# Installs the n files afresh and seals the prefix again before a run.
prepare() {  # prepare <n>
  python3 "$tree" install "$1" "$app" || exit 1
  qoz_wine_cut_links
  qoz_wine_check_prefix || exit 1
}

# One run of a side over n files; prints "<seconds> <exit code> <files left> <folders left>".
run_side() {  # run_side <side> <n> [wrapper...]
  local side="$1" n="$2" start code
  shift 2
  prepare "$n"
  case "$side" in
    qozun)
      cp "$bin/qozun-$n.dat" "$app/qozun.dat"
      # A fresh copy each time: the run schedules its own executable for removal at a restart.
      cp "$build/qozun.exe" "$bin/qozun.exe"
      start=$(now_ns)
      timeout "$(limit_s "$n")" "$@" "$QOZ_WINE" "$win_bin\\qozun.exe" "$win_app\\qozun.dat" \
        /PP /SILENT /RUNFROMUN >/dev/null 2>"$wine_err"
      code=$?
      ;;
    loop)
      start=$(now_ns)
      timeout "$(limit_s "$n")" "$@" "$QOZ_WINE" "$win_bin\\delete_loop.exe" "$win_bin\\list-$n.txt" \
        >/dev/null 2>"$wine_err"
      code=$?
      ;;
    nsis)
      start=$(now_ns)
      timeout "$(limit_s "$n")" "$@" "$QOZ_WINE" "$win_bin\\nsis-uninst-$n.exe" /S "_?=$win_app" \
        >/dev/null 2>"$wine_err"
      code=$?
      ;;
  esac
  echo "$(seconds_since "$start") $code $(python3 "$tree" left "$n" "$app")"
}

check_run() {  # check_run <what> <exit code> <files left> <folders left>
  if [ -z "${4:-}" ]; then
    echo "bench: $1 did not run" >&2
    exit 1
  fi
  [ "$2" -eq 0 ] || fail "$1 ended with exit code $2"
  [ "$3" -eq 0 ] || fail "$1 left $3 installed files"
  [ "$4" -eq 0 ] || fail "$1 left $4 installed folders"
}

# The definition, the loop's list and the NSIS uninstaller of each size (and of one file).
nsis_uninstaller() {  # nsis_uninstaller <n>
  (cd "$bin" && makensis -V1 "nsis-$1.nsi" >/dev/null) || { echo "bench: makensis failed" >&2; exit 1; }
  # The installer only writes the uninstaller beside itself.
  "$QOZ_WINE" "$win_bin\\nsis-setup-$1.exe" /S >/dev/null 2>&1
  [ -f "$bin/nsis-uninst-$1.exe" ] || { echo "bench: no NSIS uninstaller for $1 files" >&2; exit 1; }
}
for n in 1 "${size_list[@]}"; do
  python3 "$tree" lists "$n" "$win_app" "$bin" || exit 1
  [ $profile -eq 1 ] || nsis_uninstaller "$n"
done

# On Windows the desktop is always there; Wine starts it (explorer.exe) for the first program
# that shows a window and ends it after the last, which would add its start-up, more than a
# second, to every run of qozun.exe (a GUI program) and to none of the console loop. A program
# that keeps a window open through the benchmark keeps the desktop up, as Windows does.
"$QOZ_WINE" notepad >/dev/null 2>&1 &
desktop_keeper=$!
cleanup() {
  kill "$desktop_keeper" 2>/dev/null
  qoz_wine_stop_server
  qoz_xvfb_stop
}
sleep 3

if [ $profile -eq 1 ]; then
  trace="$root/build/wine-bench-trace"
  rm -rf "$trace"
  mkdir -p "$trace"
  # A server of this prefix that logs every request (wineserver -d1) into a file of its own.
  qoz_wine_stop_server
  "$WINESERVER" -p -d1 2>"$trace/server.log"
  "$QOZ_WINE" cmd /c exit >/dev/null 2>&1 || true
  count() { sort | uniq -c | sort -rn; }
  # Traces one run of a side over n files into $trace/<side>-<n>.{calls,nt,requests,syscalls}.
  profile_run() {  # profile_run <side> <n>
    local side="$1" n="$2" base="$trace/$1-$2" logged result
    wine_err="$base.relay"
    logged=$(stat -c %s "$trace/server.log")
    export WINEDEBUG=+relay
    result=$(run_side "$side" "$n")
    export WINEDEBUG=-all
    wine_err=/dev/null
    sleep 1
    echo "  $side, $n files, traced: $result (seconds, exit code, files and folders left)"
    tail -c +$((logged + 1)) "$trace/server.log" >"$base.server"
    # The calls the program makes itself: those that return into its image (0x140000000).
    sed -n 's/.*:Call \([A-Za-z0-9_]*\.[A-Za-z0-9_]*\)(.*) ret=14[0-9a-f]\{7\}$/\1/p' \
      "$base.relay" | count >"$base.calls"
    sed -n 's/.*:Call \(ntdll\.Nt[A-Za-z0-9_]*\)(.*/\1/p' "$base.relay" | count >"$base.nt"
    sed -n 's/^[0-9a-f]*: \([a-z_]*\)( .*/\1/p' "$base.server" | count >"$base.requests"
    rm -f "$base.relay" "$base.server"
    result=$(run_side "$side" "$n" strace -f -c -o "$base.strace")
    echo "  $side, $n files, straced: $result"
    awk '$1 ~ /^[0-9.]+$/ && NF >= 5 {
        print $4, $NF
        if (NF == 6) print $5, $NF "(failed)" }' "$base.strace" >"$base.syscalls"
  }
  # The counts that grow with the number of files: (count for N - count for 1) / (N - 1).
  per_file() {  # per_file <side> <kind>
    awk -v n="$files" 'FNR == NR { one[$2] = $1; next }
      { d = ($1 - one[$2]) / (n - 1); if (d >= 0.2) printf "  %7.2f per file  %s\n", d, $2 }' \
      "$trace/$1-1.$2" "$trace/$1-$files.$2" | sort -rn
  }
  files="${size_list[0]}"
  for side in qozun loop; do
    echo "=== $side"
    profile_run "$side" 1
    profile_run "$side" "$files"
    echo "--- calls the program makes itself (+relay)"
    per_file "$side" calls
    echo "--- Nt calls into Wine from any module (+relay)"
    per_file "$side" nt
    echo "--- wineserver requests during the run (every process of the prefix)"
    per_file "$side" requests
    echo "--- Linux system calls of the program's process (strace -c -f)"
    per_file "$side" syscalls
  done
  echo "counts in $trace"
  exit 0
fi

sides=(loop nsis qozun)
declare -A runs=()  # runs[<side> <n>] and runs[<side> 1]: the seconds of each run, blank-separated
for n in "${size_list[@]}"; do
  for round in $(seq 1 "$rounds"); do
    for side in "${sides[@]}"; do
      for size in "$n" 1; do
        read -r seconds code left_files left_folders < <(run_side "$side" "$size")
        check_run "$side over $size files (round $round)" "$code" "$left_files" "$left_folders"
        runs["$side $n $size"]+="$seconds "
        [ "$size" = 1 ] && echo "round $round, $n files: $side $last s, over one file $seconds s" >&2
        last="$seconds"
      done
    done
  done
done

median() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
{
  for n in "${size_list[@]}"; do
    for side in "${sides[@]}"; do
      echo "$n $side $(median "${runs["$side $n $n"]}") $(median "${runs["$side $n 1"]}")"
    done
  done
} | awk -v rounds="$rounds" -v first="${size_list[0]}" '
  { n[NR] = $1; side[NR] = $2; whole[NR] = $3; one[NR] = $4
    if ($2 == "loop") { loopw[$1] = $3; loopn[$1] = $3 - $4 }
    net = ($3 - $4) / ($1 - 1)
    if ($1 == first) firstcost[$2] = net }
  END {
    printf "Removal under Wine, medians of %d rounds (one file: the start-up of each program)\n", rounds
    printf "%7s %-6s %9s %11s %7s %9s %11s %7s %10s %8s\n", "files", "side", "run s", "files/s",
      "x loop", "net s", "files/s", "x loop", "us/file", "x first"
    for (i = 1; i <= NR; i++) {
      w = whole[i]; s = w - one[i]; cost = s / (n[i] - 1)
      printf "%7d %-6s %9.3f %11.0f %7.2f %9.3f %11.0f %7.2f %10.1f %8.2f\n", n[i], side[i], w,
        n[i] / w, w / loopw[n[i]], s, (s > 0 ? n[i] / s : 0), s / loopn[n[i]], cost * 1e6,
        cost / firstcost[side[i]]
    }
    print "run s: a whole run; net s: without the start-up (the run over one file taken off);"
    print "x loop: against the DeleteFileW loop; x first: the cost per file against the first size"
  }'
if [ $failures -ne 0 ]; then
  echo "bench: $failures failed checks: the numbers above do not measure a complete removal"
  exit 1
fi
