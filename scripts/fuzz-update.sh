#!/usr/bin/env bash
# Builds and runs the libFuzzer targets of the update verifier and manifest
# parser (clang-14 with AddressSanitizer and UBSan) for SECONDS each (default
# 120), starting from the small corpora in host/fuzz/corpus/. New inputs go to
# build/fuzz/<target>/, not into the repository; a crash leaves its input there.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
out=build/fuzz
mkdir -p "$out"
cxx=${CXX_FUZZ:-clang++-14}
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Ihost
       $(pkg-config --cflags libsodium nlohmann_json))
libs=($(pkg-config --libs libsodium))
declare -A sources=(
  [minisign_signature]="host/core/update/minisign.cc host/core/base/os_error.cc"
  [minisign_key]="host/core/update/minisign.cc host/core/base/os_error.cc"
  [update_manifest]="host/core/update/update_manifest.cc"
)
for target in minisign_signature minisign_key update_manifest; do
  echo "=== $target"
  # shellcheck disable=SC2086
  "$cxx" "${flags[@]}" "host/fuzz/${target}_fuzz.cc" ${sources[$target]} "${libs[@]}" -o "$out/${target}_fuzz"
  mkdir -p "$out/$target"
  (cd "$out" && "./${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$target/" \
     "$target" "../../host/fuzz/corpus/$target" 2>&1 | grep -E "^(#[0-9]+ *DONE|Done|==|SUMMARY|stat::number_of_executed_units)" || true)
  [ -z "$(ls "$out/$target" | grep -E '^(crash|leak|timeout|oom)-' || true)" ] || { echo "$target found a failing input" >&2; exit 1; }
done
