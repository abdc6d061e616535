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
# The support service runs beside it with a key made for this run, which only
# the service and the demo agent get (in their environment, never printed).
agent_key=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
(cd server && VANTLE_SUPPORT_AGENT_KEY="$agent_key" exec node --import tsx src/main.ts --port "$port" --data .data \
  --support-port 0) >"$log" 2>&1 &
server_pid=$!
agent_pid=""
trap 'kill $server_pid $agent_pid 2>/dev/null || true; wait $server_pid $agent_pid 2>/dev/null || true' EXIT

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

support=""
for _ in $(seq 1 50); do
  support=$(sed -n 's|^vantle support service listening on \(http://[^ ]*\)$|\1|p' "$log" | head -n 1)
  [ -n "$support" ] && break
  sleep 0.1
done
if [ -n "$support" ]; then
  (cd server && VANTLE_SUPPORT_AGENT_KEY="$agent_key" exec node --import tsx src/support/agentMain.ts \
    --url "$support") >build/demo-agent.log 2>&1 &
  agent_pid=$!
else
  echo "make demo: the support service did not start; see $log" >&2
fi

echo "Demo server: $address (log: $log)"
grep '^demo sign-in:' "$log" || true
echo "Opening the client; its 'local' environment points at the demo server."

status=0
# The demo agent runs on this machine: the window's video goes to it over loopback.
VANTLE_LOCAL_CLIENT_API="$address" VANTLE_INITIAL_ENV=local VANTLE_SUPPORT_URL="$support" VANTLE_SUPPORT_LOOPBACK_ICE=1 \
  build/host/vantle "$@" \
  >>"$demo_log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "make demo: the client stopped with status $status; the end of $demo_log:" >&2
  tail -n 20 "$demo_log" >&2
fi
exit "$status"
