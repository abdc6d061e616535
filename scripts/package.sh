#!/usr/bin/env bash
# Builds build/vantle_<version>_<arch>.deb from the host build with Debian's
# own tools: the files are laid out under a staging root, the dependencies
# come from dpkg-shlibdeps, and dpkg-deb writes the archive.
set -euo pipefail
cd "$(dirname "$0")/.."

host=build/host
stage=build/package/root
version=$("$host/vantle" --version | sed 's/^vantle //')
arch=$(dpkg --print-architecture)
out="build/vantle_${version}_${arch}.deb"

rm -rf build/package && mkdir -p "$stage/DEBIAN"
lib="$stage/usr/lib/vantle"
share="$stage/usr/share"
install -d "$lib/web-extension" "$stage/usr/bin" "$share/applications" "$share/metainfo" "$share/doc/vantle"

# The executable and its web process extension, without their debugging sections.
install -m 0755 "$host/vantle" "$lib/vantle"
install -m 0644 "$host/web-extension/libvantle-web-extension.so" "$lib/web-extension/"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$lib/vantle" \
  "$lib/web-extension/libvantle-web-extension.so"
ln -s ../lib/vantle/vantle "$stage/usr/bin/vantle"
# Tells the program that the package manager owns these files: it never
# replaces itself here, and offers the system package of an update instead.
echo "Installed by the vantle Debian package." >"$lib/installed-by-package"
chmod 0644 "$lib/installed-by-package"

install -m 0644 packaging/vantle.desktop "$share/applications/vantle.desktop"
for n in 48 128 256; do
  install -D -m 0644 "packaging/icons/vantle-$n.png" "$share/icons/hicolor/${n}x${n}/apps/vantle.png"
done
install -D -m 0644 assets/logo/logo_box.svg "$share/icons/hicolor/scalable/apps/vantle.svg"

date=$(date -u -d "@${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}" +%Y-%m-%d)
notes=$(sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g' packaging/release-notes.txt | tr '\n' ' ' | sed 's/ *$//')
sed -e "s|@VERSION@|$version|" -e "s|@DATE@|$date|" -e "s|@NOTES@|$notes|" \
  packaging/vantle.metainfo.xml.in >"$share/metainfo/com.marwen.vantle.metainfo.xml"
chmod 0644 "$share/metainfo/com.marwen.vantle.metainfo.xml"

install -d "$share/man/man1"
gzip -9n <packaging/vantle.1 >"$share/man/man1/vantle.1.gz"
chmod 0644 "$share/man/man1/vantle.1.gz"
install -m 0644 packaging/copyright "$share/doc/vantle/copyright"
{
  echo "vantle ($version) stable; urgency=medium"
  echo
  fold -s -w 76 packaging/release-notes.txt | sed 's/^/  * /; 2,$s/^  \* /    /'
  echo
  echo " -- The vantle developers <dev@vantle.invalid>  $(date -u -d "$date" -R)"
} | gzip -9n >"$share/doc/vantle/changelog.gz"
chmod 0644 "$share/doc/vantle/changelog.gz"

# Dependencies of the two binaries, as the shared libraries they link name them.
mkdir -p build/package/debian
printf 'Source: vantle\n\nPackage: vantle\nArchitecture: any\n' >build/package/debian/control
depends=$(cd build/package && dpkg-shlibdeps -O -e"root/usr/lib/vantle/vantle" \
  -e"root/usr/lib/vantle/web-extension/libvantle-web-extension.so" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')

size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat >"$stage/DEBIAN/control" <<CONTROL
Package: vantle
Version: $version
Architecture: $arch
Maintainer: The vantle developers <dev@vantle.invalid>
Installed-Size: $size
Depends: $depends
Section: misc
Priority: optional
Homepage: https://vantle.invalid/
Description: desktop client for an organisation's business records
 Vantle signs in to an organisation's records server and shows its record
 lists, documents that dock or float, live changes, notes, snapshots, locks
 and reports exported as PDF.
CONTROL

dpkg-deb --root-owner-group -Zxz --build "$stage" "$out" >/dev/null
echo "$out"
