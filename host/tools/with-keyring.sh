#!/usr/bin/env bash
# with-keyring.sh COMMAND...: runs COMMAND on a private D-Bus session bus with
# an unlocked GNOME Keyring whose files live in a temporary folder, so tests of
# the secret store touch no keyring of the user.
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- bash -c 'echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' with-keyring "$@"
