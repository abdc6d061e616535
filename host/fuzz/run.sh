#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in
# build/fuzz and runs each for SECONDS (default 180) on a scratch copy of its
# corpus; new findings are left in build/fuzz/. Usage: host/fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-180}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(image_decode_fuzz args_fuzz)
CC=clang-14 CXX=clang++-14 cmake -S host -B build/fuzz -DVANTLE_FUZZ=ON -DVANTLE_TESTS=OFF \
  -DVANTLE_UI_DIR="$PWD/build/ui" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]}" -- --no-print-directory --quiet
for target in "${targets[@]}"; do
  corpus=host/fuzz/corpus/${target%_fuzz}
  work=build/fuzz/corpus-${target%_fuzz}
  mkdir -p "$work"
  echo "== $target for ${seconds}s (seeds: $corpus)"
  (cd build/fuzz && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "./$target" -max_total_time="$seconds" \
    -rss_limit_mb=3072 -max_len=1048576 -print_final_stats=1 "$PWD/../../$work" "$PWD/../../$corpus")
done
