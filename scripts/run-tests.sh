#!/usr/bin/env bash
# Runs every test suite, keeps going when one fails, and ends with one line:
# "N passed, N failed". Results of each suite land in build/test-results/.
set -uo pipefail
cd "$(dirname "$0")/.."
results=build/test-results
rm -rf "$results" && mkdir -p "$results"
export CI="${CI:-}"

step() {  # step <name> <command...>: runs a suite; a suite that fails to produce results counts as one failure
  local name=$1; shift
  echo
  echo "=== $name"
  if "$@"; then echo "ok" >"$results/$name.status"; else echo "failed" >"$results/$name.status"; fi
}

step host ctest --test-dir build/host --output-on-failure --output-junit "$PWD/$results/host.xml"
step interface-static bash -c 'npx prettier --check . >/dev/null && npx tsc --noEmit -p tsconfig.json && npx eslint .'
step interface npx vitest run --reporter=default --reporter=json --outputFile="$PWD/$results/interface.json"
step first-screen node scripts/first-screen-budget.mjs build/ui
step server bash -c "cd server && npx tsc --noEmit -p . && npx vitest run --reporter=default --reporter=json --outputFile=../$results/server.json"
step e2e-static npx tsc --noEmit -p tests/e2e
step package tests/package/run.sh "$PWD/$results/package.json"
step e2e npx vitest run --config tests/e2e/vitest.config.ts --reporter=default --reporter=json --outputFile="$PWD/$results/e2e.json"

echo
node scripts/summarize-tests.mjs "$results"
