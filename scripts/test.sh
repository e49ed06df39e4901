#!/usr/bin/env bash
# Builds the three presets and runs every test tier: unit, scenario and conformance tests on
# the simulated machine; the binary checks; the conformance suite and the end-to-end checks of
# the Windows build under Wine. Ends with one summary line.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh

declare -a results=()
status=0
step() {  # step <name> <command...>
  local name="$1"
  shift
  echo "=== $name"
  if "$@"; then
    results+=("$name ok")
  else
    results+=("$name FAILED")
    status=1
  fi
}

export CCACHE_DIR="${CCACHE_DIR:-$root/build/.ccache}"
build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -- -j2
}

step "build native" build native
step "build win-x86" build win-x86
step "build win-x64" build win-x64
step "tests native" ctest --preset native
# The benchmarks only once each on small inputs, so that they keep building and running.
step "bench smoke" env QOZUN_BENCH_MB=1 build/native/qozun_bench --benchmark_min_time=0.01
step "bench smoke definition" build/native/qozun_definition_bench --benchmark_min_time=0.01
step "bench smoke closing" build/native/qozun_close_bench --benchmark_min_time=0.01
step "bench smoke progress" build/native/qozun_progress_bench --benchmark_min_time=0.01
step "binaries" scripts/check-binaries.sh build/win-x86/qozun.exe build/win-x64/qozun.exe

# Wine: a throwaway prefix in the build folder without its Z: drive, a private display, and
# one persistent wineserver; all of it ends with this script.
source scripts/wine-env.sh
source scripts/xvfb.sh
cleanup() {
  qoz_wine_stop_server
  qoz_xvfb_stop
}
trap cleanup EXIT

if ! qoz_xvfb_start 90 120; then
  results+=("display FAILED")
  status=1
fi

if qoz_wine_make_prefix && qoz_wine_start_server; then
  step "tests wine" ctest --preset win-x64
else
  results+=("tests wine FAILED (prefix)")
  status=1
fi

echo "=== summary: ${results[*]}"
if [ $status -eq 0 ]; then echo "ALL TESTS PASSED"; else echo "SOME TESTS FAILED"; fi
exit $status
