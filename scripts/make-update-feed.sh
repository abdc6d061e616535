#!/usr/bin/env bash
# Builds a local update feed for trying and testing self-update:
#   - a throw-away minisign key pair (made once, kept in OUT/keys; never built
#     into the normal program: the public half goes only into the two below);
#   - OUT/current: this version, built to trust that key and to look for
#     updates at http://127.0.0.1:PORT/vantle-updates/latest.json, installed
#     as a release folder (releases/VERSION/ with vantle and web-extension/)
#     and the `vantle` link to it;
#   - OUT/next: the same program as version NEXT, with its extension;
#   - OUT/feed: latest.json offering NEXT, and NEXT's update archive (a
#     gzip-compressed tar of `vantle` and `web-extension/libvantle-web-extension.so`)
#     signed with the `minisign` tool, its trusted comment naming the release
#     ("vantle NEXT TARGET ARCHIVE-FILE-NAME", which the updater requires): serve it with
#       npm --prefix server start -- --port PORT --updates OUT/feed
#
# The two programs are extra link-only targets of the host build (BUILD,
# default build/host; option VANTLE_UPDATE_FEED): only the small source that
# holds the version and update settings is compiled for each.
#
# Usage: scripts/make-update-feed.sh [--out DIR] [--next VERSION] [--port N] [--build DIR]
# Needs the interface built first (make ui) and the minisign package.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

out=build/update-feed
build=build/host
# A port of its own, beside the demo server's 8787.
port=8797
current=$(sed -n 's/^project(vantle VERSION \([0-9.]*\).*/\1/p' host/CMakeLists.txt)
next=""
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --next) next=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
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

echo "Linking vantle $current and $next in $build (update key $pub)"
cmake -S "$src" -B "$build" -DVANTLE_UI_DIR="$ui" -DCMAKE_RULE_MESSAGES=OFF -DVANTLE_UPDATE_FEED=ON \
  -DVANTLE_FEED_NEXT_VERSION="$next" -DVANTLE_FEED_ENDPOINT="$endpoint" -DVANTLE_FEED_PUBKEY="$pubkey" >/dev/null
cmake --build "$build" -j "$(nproc)" --target vantle_feed_current vantle_feed_next -- --no-print-directory --quiet

extension=web-extension/libvantle-web-extension.so
# current: installed the way an update installs, a release folder and the
# `vantle` link to it; next: the two files that go into the archive.
rm -rf "$out/current" "$out/next"
mkdir -p "$out/current/releases/$current/web-extension" "$out/next/web-extension"
cp "$build/update-feed/current/vantle" "$out/current/releases/$current/vantle"
cp "$build/update-feed/current/$extension" "$out/current/releases/$current/$extension"
ln -s "releases/$current/vantle" "$out/current/vantle"
cp "$build/update-feed/next/vantle" "$out/next/vantle"
cp "$build/update-feed/next/$extension" "$out/next/$extension"

# Exactly the two files, by name (no folder entry), owned by nobody in particular.
rm -f "$out/feed/vantle-"*
archive=vantle-$next-$target.tar.gz
tar -C "$out/next" --owner=0 --group=0 --numeric-owner -czf "$out/feed/$archive" vantle "$extension"
minisign -S -s "$key" -m "$out/feed/$archive" -x "$out/feed/$archive.minisig" \
  -t "vantle $next $target $archive" >/dev/null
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
