#!/bin/sh
# Renders the three logo images from logo_box.svg. The PNGs are committed, so
# the interface build never needs this; run it (npm run logos) after editing
# the SVG. Needs rsvg-convert (Debian: librsvg2-bin).
#
#   logo_box_color  the source colours (sign-in card)
#   logo_box_white  for the light theme: a dark box with a white mark
#   logo_box_dark   for the dark theme: a light box with a dark mark
#   ../../packaging/icons/vantle-N.png  the application icon, N px square
set -eu
cd "$(dirname "$0")"
SIZE=256

if ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "render.sh: rsvg-convert not found (apt-get install librsvg2-bin)" >&2
  exit 1
fi

# render NAME BOX MARK DOT
render() {
  sed -e "s/#2563eb/$2/; s/#ffffff/$3/; s/#fb923c/$4/" logo_box.svg |
    rsvg-convert --width "$SIZE" --height "$SIZE" --format png --output "$1.png"
  echo "wrote assets/logo/$1.png"
}

render logo_box_color '#2563eb' '#ffffff' '#fb923c'
render logo_box_white '#171717' '#ffffff' '#ffffff'
render logo_box_dark '#fafafa' '#0a0a0a' '#0a0a0a'

for n in 48 128 256; do
  rsvg-convert --width $n --height $n --format png --output ../../packaging/icons/vantle-$n.png logo_box.svg
  echo "wrote packaging/icons/vantle-$n.png"
done
