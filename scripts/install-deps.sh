#!/usr/bin/env bash
# Installs what building, running and testing vantle needs on Debian 12:
# Debian packages (only those missing; run as root) and the npm packages of the
# interface and the demo server. Quiet when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev nlohmann-json3-dev libgtest-dev
  webkit2gtk-driver xvfb xauth openbox xdotool
  # A journey reads pixels off the test display through the X library (ctypes).
  python3
  # Report PDF export: the PDF writer, the page image decoders, and for its
  # tests, benchmark and fuzzers a renderer, the peer converter and clang.
  libqpdf-dev libdeflate-dev libspng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev libtiff-dev
  libopenexr-dev libstb-dev libqoi-dev poppler-utils img2pdf time clang-14 libclang-rt-14-dev
  libsodium-dev libcurl4-openssl-dev minisign
  # Update archives: gzip-compressed tar.
  libarchive-dev zlib1g-dev
  # The access token in the system's secret store (Secret Service over D-Bus);
  # its tests run a private keyring daemon on a private session bus.
  libsecret-1-dev gnome-keyring dbus dbus-daemon dbus-bin
  # The Debian package: its checks, and the icons drawn from the logo.
  lintian desktop-file-utils appstream librsvg2-bin x11-utils
  # Support streaming on X11: the window captured, encoded to VP8 and sent
  # through WebRTC (webrtcbin, with libnice as its ICE agent).
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice
)

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then missing+=("$p"); fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! command -v node >/dev/null || ! node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  echo "Node.js 20.19 or later is needed (found: $(node --version 2>/dev/null || echo none))." >&2
  exit 1
fi

# Native npm modules (better-sqlite3) build against the local Node headers;
# node-gyp would otherwise try to download them.
if [ -f /usr/include/node/node.h ] && [ -z "${npm_config_nodedir:-}" ]; then export npm_config_nodedir=/usr; fi

# npm ci when the lock file changed since the last install: the install keeps
# the hash of the lock file it installed, so a checkout whose node_modules is
# a link to another checkout's (same lock) does not reinstall through it.
npm_install() {
  local dir=$1 stamp="$1/node_modules/.vantle-lock-sha256" want
  want=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
  if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
    echo "Installing npm packages in $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    echo "$want" >"$stamp"
  fi
}
npm_install .
npm_install server
