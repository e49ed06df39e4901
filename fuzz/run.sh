#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the sanitizers (build/fuzz) and runs the
# text-decoding target for the given number of seconds (default 180). New inputs go to a
# working corpus in the build folder; the seeds in fuzz/corpus/text stay as they are.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-180}"
cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DQOZUN_FUZZ=ON -DQOZUN_TESTS=OFF -DQOZUN_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build/fuzz" --target qozun_fuzz_text -- -j2
work="$root/build/fuzz/corpus-text"
mkdir -p "$work"
cd "$root/build/fuzz"
./qozun_fuzz_text "$work" "$root/fuzz/corpus/text" -max_total_time="$seconds" -max_len=4096 \
  -print_final_stats=1
