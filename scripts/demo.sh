#!/usr/bin/env bash
# Starts the demo organisation server (keeping its data between runs in
# server/.data) and the client with its `local` environment pointed at it.
# Stops the server when the client window closes. Installing and building
# come first; their lines, the server's and the client's go to logs under
# build/, and the terminal shows the address, the sign-in and errors.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
make demo: there is no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset).
Run it on a desktop session, or under a virtual X server:
    xvfb-run -a -s "-screen 0 1600x1000x24" make demo
MSG
  exit 1
fi

mkdir -p build
demo_log=build/demo.log
echo "Preparing the demo (installs what is missing and builds; details in $demo_log)…"
if ! make --no-print-directory build >"$demo_log" 2>&1; then
  echo "make demo: the build failed; the end of $demo_log:" >&2
  tail -n 30 "$demo_log" >&2
  exit 1
fi

port="${VANTLE_DEMO_PORT:-8787}"
log=build/demo-server.log
# One process (no npm or tsx wrapper in between), so stopping it stops the server.
(cd server && exec node --import tsx src/main.ts --port "$port" --data .data) >"$log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT

address=""
for _ in $(seq 1 100); do
  address=$(sed -n 's|^vantle demo server listening on \(http://[^ ]*\)$|\1|p' "$log" | head -n 1)
  [ -n "$address" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "make demo: the demo server did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
[ -n "$address" ] || { echo "make demo: the demo server did not answer in time; see $log" >&2; exit 1; }

echo "Demo server: $address (log: $log)"
grep '^demo sign-in:' "$log" || true
echo "Opening the client; its 'local' environment points at the demo server."

status=0
VANTLE_LOCAL_CLIENT_API="$address" VANTLE_INITIAL_ENV=local build/host/vantle "$@" >>"$demo_log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "make demo: the client stopped with status $status; the end of $demo_log:" >&2
  tail -n 20 "$demo_log" >&2
fi
exit "$status"
