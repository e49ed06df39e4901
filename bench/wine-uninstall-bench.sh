#!/usr/bin/env bash
# Wine benchmark of installed-file removal, side by side in one run:
#   A: the real qozun.exe removing N installed files in a silent working run
#      (qozun.exe <definition> /PP /SILENT /RUNFROMUN, no processes to close);
#   B: delete_loop.exe, a bare DeleteFileW loop over the same files in the same prefix.
# The files are created again before every run; the runs alternate A B A B. Each round also
# runs both with a single file, so that the start-up cost of each program can be taken off and
# the cost per file compared. After every run the files left are counted: a run that leaves
# any makes the script fail.
#
#   bench/wine-uninstall-bench.sh [--files N] [--rounds R] [--folders K] [--build DIR]
#                                 [--profile]
#
# --files N     installed files (default 20000), spread over K subfolders (default 20)
# --rounds R    A B pairs (default 3)
# --build DIR   the win-x64 build holding qozun.exe and delete_loop.exe (default build/win-x64)
# --profile     instead of timing: each side over 1 and over N files under WINEDEBUG=+relay with
#               a logging wineserver, and under strace -c -f; prints the calls per file (the
#               difference of the two runs over N - 1): the program's own Windows calls, the Nt
#               calls, the server requests and the Linux system calls (use e.g. --files 1000)
#
# It uses a prefix of its own (build/wine-bench), sealed like every test prefix, with its own
# wineserver and a private Xvfb display; both end with the script.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

files=20000
rounds=3
folders=20
build="$root/build/win-x64"
profile=0
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --folders) folders="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --profile) profile=1; shift ;;
    *) echo "usage: $0 [--files N] [--rounds R] [--folders K] [--build DIR] [--profile]" >&2; exit 2 ;;
  esac
done
if [ "$files" -lt 2 ] || [ "$folders" -lt 1 ] || [ "$rounds" -lt 1 ]; then
  echo "bench: --files must be at least 2, --folders and --rounds at least 1" >&2
  exit 2
fi
for program in qozun.exe delete_loop.exe; do
  if [ ! -f "$build/$program" ]; then
    echo "bench: $build/$program is missing (cmake --build --preset win-x64)" >&2
    exit 2
  fi
done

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
rm -rf "$drive/qozbench"
mkdir -p "$bin"
cp "$build/delete_loop.exe" "$bin/delete_loop.exe"

folder_name() { printf 'd%02d' "$1"; }

# The definition and the baseline's list for n installed files, as the installer would write
# them: every file, then after the marker the folders setup created, the program folder first.
# The Windows paths of the n installed files, spread over k folders (awk would read escapes
# in a -v value, so the folder comes through the environment).
file_entries() {  # file_entries <n> <k>
  WIN_APP="$win_app" awk -v n="$1" -v k="$2" 'BEGIN {
    for (i = 0; i < n; i++) printf "%s\\d%02d\\file%05d.dat\r\n", ENVIRON["WIN_APP"], i % k, i
  }'
}

write_lists() {  # write_lists <n> <definition> <list>
  local n="$1" definition="$2" list="$3" used=$folders
  [ "$n" -lt "$used" ] && used="$n"
  {
    printf '%s\r\n' '<PROGRAMINFO>' 'NAME:QOZ Bench' 'VERSION:1.0' '</PROGRAMINFO>' \
      '<MISCELLANEOUS>' 'PROCESSCLOSEMODE:0' '</MISCELLANEOUS>' '<UNINSTALLFILES>'
    file_entries "$n" "$used"
    printf '%s\r\n' '--SETUPCREATEDFOLDERSFLAG--' "$win_app"
    for i in $(seq 0 $((used - 1))); do printf '%s\\%s\r\n' "$win_app" "$(folder_name "$i")"; done
    printf '%s\r\n' '</UNINSTALLFILES>'
  } >"$definition"
  {
    file_entries "$n" "$used"
    printf '%s\\\r\n' "$win_app"
    for i in $(seq 0 $((used - 1))); do printf '%s\\%s\\\r\n' "$win_app" "$(folder_name "$i")"; done
  } >"$list"
}

# Creates the installed files from Linux (fast), with a line of content each.
install_files() {  # install_files <n>
  local n="$1" used=$folders
  [ "$n" -lt "$used" ] && used="$n"
  rm -rf "$app"
  for i in $(seq 0 $((used - 1))); do mkdir -p "$app/$(folder_name "$i")"; done
  awk -v app="$app" -v n="$n" -v k="$used" 'BEGIN {
    for (i = 0; i < n; i++) {
      f = sprintf("%s/d%02d/file%05d.dat", app, i % k, i)
      printf "installed file %d\n", i > f
      close(f)
    }
  }'
}

files_left() { find "$app" -name 'file*.dat' -type f 2>/dev/null | wc -l; }
folders_left() { find "$app" -type d 2>/dev/null | wc -l; }

now_ns() { date +%s%N; }

# A run that has not ended after this long waits for something (a message, say): it is ended
# and counts as failed (exit code 124).
limit_s() { echo $((120 + $1 / 50)); }

# Where the Windows programs' own output goes (the profile keeps Wine's trace there).
wine_err=/dev/null

failures=0
fail() { echo "bench FAIL: $*"; failures=$((failures + 1)); }

# One run of qozun.exe over n files; prints "<seconds> <exit code> <files left> <folders left>".
run_qozun() {  # run_qozun <n> [wrapper...]
  local n="$1" start end code
  shift
  install_files "$n"
  cp "$bin/qozun-$n.dat" "$app/qozun.dat"
  # A fresh copy each time: the run schedules its own executable for removal at a restart.
  cp "$build/qozun.exe" "$bin/qozun.exe"
  qoz_wine_cut_links
  qoz_wine_check_prefix || exit 1
  start=$(now_ns)
  timeout "$(limit_s "$n")" "$@" "$QOZ_WINE" "$win_bin\\qozun.exe" "$win_app\\qozun.dat" /PP /SILENT /RUNFROMUN \
    >/dev/null 2>"$wine_err"
  code=$?
  end=$(now_ns)
  echo "$(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }') $code $(files_left)" \
    "$(folders_left)"
}

# One run of the baseline over n files; prints "<seconds> <exit code> <files left> <folders
# left> <its own seconds>".
run_baseline() {  # run_baseline <n> [wrapper...]
  local n="$1" start end code output
  shift
  install_files "$n"
  qoz_wine_cut_links
  qoz_wine_check_prefix || exit 1
  start=$(now_ns)
  output=$(timeout "$(limit_s "$n")" "$@" "$QOZ_WINE" "$win_bin\\delete_loop.exe" "$win_bin\\list-$n.txt" 2>"$wine_err")
  code=$?
  end=$(now_ns)
  echo "$(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }') $code $(files_left)" \
    "$(folders_left)" "$(sed -n 's/.* delete_s \([0-9.]*\).*/\1/p' <<<"$output" | tr -d '\r')"
}

write_lists "$files" "$bin/qozun-$files.dat" "$bin/list-$files.txt"
write_lists 1 "$bin/qozun-1.dat" "$bin/list-1.txt"

check_run() {  # check_run <what> <exit code> <files left>
  if [ -z "${3:-}" ]; then
    echo "bench: $1 did not run" >&2
    exit 1
  fi
  [ "$2" -eq 0 ] || fail "$1 ended with exit code $2"
  [ "$3" -eq 0 ] || fail "$1 left $3 installed files"
}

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
    if [ "$side" = qozun ]; then result=$(run_qozun "$n"); else result=$(run_baseline "$n"); fi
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
    if [ "$side" = qozun ]; then
      result=$(run_qozun "$n" strace -f -c -o "$base.strace")
    else
      result=$(run_baseline "$n" strace -f -c -o "$base.strace")
    fi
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
  for side in qozun baseline; do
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

declare -a qozun_s=() base_s=() qozun_1=() base_1=() base_own=()
for round in $(seq 1 "$rounds"); do
  read -r seconds code left folders_kept < <(run_qozun "$files")
  check_run "qozun.exe (round $round)" "$code" "$left"
  qozun_s+=("$seconds")
  echo "round $round A qozun.exe     $files files: $seconds s, exit $code, $left files and $folders_kept folders left"
  read -r seconds code left folders_kept own < <(run_baseline "$files")
  check_run "delete_loop.exe (round $round)" "$code" "$left"
  base_s+=("$seconds")
  base_own+=("${own:-0}")
  echo "round $round B delete_loop   $files files: $seconds s (its own loop ${own:-?} s), exit $code, $left files and $folders_kept folders left"
  read -r seconds code left folders_kept < <(run_qozun 1)
  check_run "qozun.exe with one file (round $round)" "$code" "$left"
  qozun_1+=("$seconds")
  read -r seconds code left folders_kept own < <(run_baseline 1)
  check_run "delete_loop.exe with one file (round $round)" "$code" "$left"
  base_1+=("$seconds")
  echo "round $round start-up (one file): qozun.exe ${qozun_1[-1]} s, delete_loop ${base_1[-1]} s"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
qa=$(median "${qozun_s[@]}")
ba=$(median "${base_s[@]}")
q1=$(median "${qozun_1[@]}")
b1=$(median "${base_1[@]}")
bo=$(median "${base_own[@]}")
awk -v n="$files" -v r="$rounds" -v qa="$qa" -v ba="$ba" -v q1="$q1" -v b1="$b1" -v bo="$bo" '
  function rate(seconds) { return seconds > 0 ? sprintf("%9.0f files/s", n / seconds) : "  (no time left)" }
  BEGIN {
    qn = qa - q1; bn = ba - b1
    printf "median of %d rounds, %d files:\n", r, n
    printf "  qozun.exe    %8.3f s %s  (start-up %.3f s; without it %.3f s, %s)\n", qa, rate(qa), q1, qn, rate(qn)
    printf "  delete_loop  %8.3f s %s  (start-up %.3f s; without it %.3f s, %s; its own loop %.3f s)\n",
      ba, rate(ba), b1, bn, rate(bn), bo
    printf "  ratio qozun.exe / delete_loop: %.2fx whole runs", qa / ba
    if (qn > 0 && bn > 0) printf ", %.2fx without start-up", qn / bn
    else printf ", none without start-up (a one-file run took as long as the whole run: use more files)"
    printf " (target: within 1.5x)\n"
  }'
if [ $failures -ne 0 ]; then
  echo "bench: $failures failed checks: the numbers above do not measure a complete removal"
  exit 1
fi
