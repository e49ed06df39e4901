#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the sanitizers (build/fuzz) and runs one
# target for the given number of seconds (default 180): "text" (text decoding, the default),
# "definition" (the definition reader), "task" (task items and trigger times), "acl" (the
# ACL tool's command line), "split" (splitting command lines), "switches" (the uninstaller's
# command line and switches) or "patchlist" (rewriting the patch list). New inputs go to a working corpus in the build folder; the seeds in
# fuzz/corpus/<target> stay as they are.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-180}"
target="${2:-text}"
maxlen=4096
[ "$target" = definition ] && maxlen=16384  # room for more than 2,500 lines
cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DQOZUN_FUZZ=ON -DQOZUN_TESTS=OFF -DQOZUN_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build/fuzz" --target "qozun_fuzz_$target" -- -j2
work="$root/build/fuzz/corpus-$target"
mkdir -p "$work"
cd "$root/build/fuzz"
"./qozun_fuzz_$target" "$work" "$root/fuzz/corpus/$target" -max_total_time="$seconds" \
  -max_len="$maxlen" -print_final_stats=1
