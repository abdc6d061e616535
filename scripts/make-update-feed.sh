#!/usr/bin/env bash
# Builds a local update feed for trying and testing self-update:
#   - a throw-away minisign key pair (made once, kept in OUT/keys; never built
#     into the normal build: the public half goes only into the two builds below);
#   - OUT/current/vantle: this version, built to trust that key and to look for
#     updates at http://127.0.0.1:PORT/vantle-updates/latest.json;
#   - OUT/next/vantle: the same program as version NEXT;
#   - OUT/feed: latest.json offering NEXT, and the NEXT executable signed with
#     the `minisign` tool: serve it with
#       npm --prefix server start -- --port PORT --updates OUT/feed
#
# Usage: scripts/make-update-feed.sh [--out DIR] [--next VERSION] [--port N]
# Needs the interface built first (make ui) and the minisign package.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

out=build/update-feed
port=8787
current=$(sed -n 's/^project(vantle VERSION \([0-9.]*\).*/\1/p' host/CMakeLists.txt)
next=""
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --next) next=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
if [ -z "$next" ]; then next=$(echo "$current" | awk -F. '{print $1"."$2"."$3+1}'); fi
case $(uname -m) in
  x86_64) target=linux-x86_64 ;;
  aarch64) target=linux-aarch64 ;;
  *) target="linux-$(uname -m)" ;;
esac
src=${VANTLE_HOST_SRC:-$root/host}
ui=${VANTLE_UI_DIR:-$root/build/ui}
[ -f "$ui/index.html" ] || { echo "build the interface first (make ui)" >&2; exit 1; }
command -v minisign >/dev/null || { echo "the minisign command is needed (Debian package minisign)" >&2; exit 1; }

mkdir -p "$out/keys" "$out/feed"
out=$(cd "$out" && pwd)
key=$out/keys/update.key
pub=$out/keys/update.pub
# The build setting takes the Base64 text of the public-key file: 152 characters.
# A key id with leading zero digits makes a shorter file; make another key then.
while [ ! -f "$key" ] || [ "$(base64 -w0 "$pub" | wc -c)" -ne 152 ]; do
  minisign -G -W -f -p "$pub" -s "$key" >/dev/null
done
pubkey=$(base64 -w0 "$pub")
endpoint="http://127.0.0.1:$port/vantle-updates/latest.json"

build() {  # build <dir> <version>
  cmake -S "$src" -B "$out/$1" -DCMAKE_BUILD_TYPE=Release -DVANTLE_TESTS=OFF -DCMAKE_RULE_MESSAGES=OFF \
    -DVANTLE_UI_DIR="$ui" -DVANTLE_VERSION="$2" \
    -DVANTLE_UPDATE_ENDPOINT="$endpoint" -DVANTLE_UPDATE_PUBKEY="$pubkey" >/dev/null
  cmake --build "$out/$1" -j "$(nproc)" --target vantle vantle_web_extension -- --no-print-directory --quiet
}
echo "Building vantle $current and $next (update key $pub)"
build current "$current"
build next "$next"

archive=vantle-$next-$target
cp "$out/next/vantle" "$out/feed/$archive"
rm -f "$out/feed/$archive.minisig"
minisign -S -s "$key" -m "$out/feed/$archive" -x "$out/feed/$archive.minisig" \
  -t "vantle $next $target" >/dev/null
signature=$(base64 -w0 "$out/feed/$archive.minisig")
cat >"$out/feed/latest.json" <<JSON
{
  "version": "$next",
  "notes": "vantle $next",
  "pub_date": "$(date -u +%Y-%m-%dT%H:%M:%SZ)",
  "platforms": {
    "$target": { "url": "$archive", "signature": "$signature" }
  }
}
JSON
echo "$port" >"$out/port"
echo "Update feed in $out/feed offers $next; $out/current/vantle ($current) looks for it at $endpoint"
