#!/usr/bin/env bash
# Builds the Debian package and checks it the way a deployment would: Debian's
# package, desktop-entry and metadata checkers, then an install on this
# machine, the installed program's command line and window, and a removal
# that leaves no file behind. Writes {numPassedTests, numFailedTests} to the
# file named by the first argument and exits non-zero on any failure.
#
# The install goes to the machine itself (a throw-away root would need every
# dependency installed into it); a vantle package installed before the test
# is left alone and the install checks are reported as failed.
set -uo pipefail
cd "$(dirname "$0")/../.."
report=${1:-/dev/null}
passed=0
failed=0
check() {  # check <name> <command...>
  local name=$1; shift
  if "$@"; then echo "ok      $name"; passed=$((passed + 1)); else echo "FAILED  $name"; failed=$((failed + 1)); fi
}
finish() {
  printf '{"numPassedTests":%d,"numFailedTests":%d}\n' "$passed" "$failed" >"$report"
  echo "package: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo -n)

deb=$(scripts/package.sh) || { check "the package builds" false; finish; }
check "the package builds" test -f "$deb"
version=$(build/host/vantle --version | sed 's/^vantle //')
check "the package's version is the program's" test "$(dpkg-deb -f "$deb" Version)" = "$version"

# No error or warning from lintian; a warning kept on purpose is named here
# with --suppress-tags and the reason beside it (none today).
lint() { lintian --fail-on error,warning "$deb" 2>&1 | grep -v "running with root privileges"; return "${PIPESTATUS[0]}"; }
check "lintian finds no error or warning" lint
check "the desktop entry is valid" desktop-file-validate packaging/vantle.desktop
check "the metadata is valid" appstreamcli validate --no-net --pedantic --no-color \
  build/package/root/usr/share/metainfo/com.marwen.vantle.metainfo.xml

if dpkg-query -W -f='${Status}' vantle 2>/dev/null | grep -q "install ok installed"; then
  check "vantle was not installed before the test" false
  finish
fi
apt_quiet() { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq "$@" >/dev/null 2>&1; }
check "apt installs the package" apt_quiet install --no-install-recommends "./$deb"
files=$(dpkg-query -L vantle 2>/dev/null)

check "the installed vantle prints its version" test "$(/usr/bin/vantle --version)" = "vantle $version"
check "--help lists the options" bash -c '/usr/bin/vantle --help | grep -q -- "--data-dir DIR"'
unknown_option() {
  local out status
  out=$(/usr/bin/vantle --no-such-option 2>&1)
  status=$?
  [ "$status" -eq 2 ] && grep -q "no-such-option" <<<"$out" && grep -q "Usage: vantle" <<<"$out"
}
check "an unknown option exits with status 2 and the help" unknown_option

# The installed program's window under a private X server: its class is the
# desktop entry's StartupWMClass, and its icon comes from the installed theme.
window_checks() {
  local display=":$((90 + RANDOM % 9))" data xvfb app win ok=1
  data=$(mktemp -d)
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  DISPLAY=$display HOME=$data XDG_CONFIG_HOME=$data/config /usr/bin/vantle --data-dir "$data/vantle" >"$data/log" 2>&1 &
  app=$!
  win=""
  for _ in $(seq 150); do
    # The visible one: GTK's unmapped leader window carries the class too.
    win=$(DISPLAY=$display xdotool search --onlyvisible --classname '^vantle$' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.2
  done
  if [ -z "$win" ]; then
    echo "no window appeared; the program said:"; sed 's/^/  /' "$data/log"; ok=0
  else
    local class icon
    class=$(DISPLAY=$display xprop -id "$win" WM_CLASS)
    icon=$(DISPLAY=$display xprop -id "$win" _NET_WM_ICON | head -c 200)
    grep -q "\"vantle\", \"$(sed -n 's/^StartupWMClass=//p' packaging/vantle.desktop)\"" <<<"$class" || { echo "window class: $class"; ok=0; }
    grep -q "_NET_WM_ICON(CARDINAL)" <<<"$icon" || { echo "no window icon: $icon"; ok=0; }
  fi
  kill "$app" 2>/dev/null; wait "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  rm -rf "$data"
  [ "$ok" -eq 1 ]
}
check "the installed window carries the entry's class and icon" window_checks

check "apt removes the package" apt_quiet purge vantle
left_behind() {
  local path left=0
  while IFS= read -r path; do
    # Folders the package shares with others (/usr, /usr/share/icons, …) stay.
    [ -z "$path" ] || [ -d "$path" ] && continue
    if [ -e "$path" ] || [ -L "$path" ]; then echo "left behind: $path"; left=1; fi
  done <<<"$files"
  [ -d /usr/lib/vantle ] && { echo "left behind: /usr/lib/vantle"; left=1; }
  [ "$left" -eq 0 ]
}
check "the removal leaves no file behind" left_behind
finish
