#!/usr/bin/env bash
# Runs every benchmark; each prints its measurements, the peer's and the ratio.
#   make bench                                                    (all)
#   npx vitest run --config bench/vitest.config.ts startup        (one)
# Every bench/*.bench.ts runs: startup, lookup, realtime, bytes, pdf, search, search-render, graph, list-edit, map.
set -euo pipefail
cd "$(dirname "$0")/.."
npx vitest run --config bench/vitest.config.ts --silent=false "$@"
