#!/usr/bin/env bash
# Builds the three presets and runs every test tier: unit, scenario and conformance tests on
# the simulated machine; the binary checks; the conformance suite and the end-to-end checks of
# the 64-bit Windows build under 64-bit Wine; and the conformance suite and the end-to-end
# check of the shipped 32-bit build under 32-bit Wine, through the private i386 emulation.
# Ends with one summary line, which gives each step's time.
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
  local started=$SECONDS
  if "$@"; then
    results+=("$name ok ($((SECONDS - started)) s)")
  else
    results+=("$name FAILED ($((SECONDS - started)) s)")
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

# The shipped 32-bit build under 32-bit Wine: a prefix of its own with the 32-bit side (made
# once, in minutes) and a server of its own, all inside the private i386 emulation.
x86_tier() {
  WINEPREFIX="$root/build/wine-prefix-x86" scripts/i386-emulation.sh bash -c '
    source scripts/wine-env.sh
    trap qoz_wine_stop_server EXIT
    qoz_wine_make_prefix && qoz_wine_start_server && ctest --preset win-x86'
}
step "tests wine x86" x86_tier

echo "=== summary: ${results[*]}"
if [ $status -eq 0 ]; then echo "ALL TESTS PASSED"; else echo "SOME TESTS FAILED"; fi
exit $status
