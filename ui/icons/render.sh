#!/bin/sh
# Regenerate every PNG in ui/icons from its SVG source.
#
# Needs rsvg-convert: Debian/Ubuntu package librsvg2-bin
# (apt-get install librsvg2-bin).  ImageMagick's `convert` is not used: unless
# it was built with librsvg, its own SVG renderer paints the gradients black.
# The PNGs are committed, so building Calvex needs neither tool.
#
# Each picture is also rendered for screens of 1.5 and 2 device pixels per
# pixel, so Qt never has to enlarge (and blur) a smaller one:
#
#   src/<name>.svg    -> <name>.png, <name>-24.png, <name>-32.png
#                        tool-bar pictures, 16x16 and their 1.5x and 2x
#   src/calvex-16.svg -> calvex-16.png      program icon redrawn for 16 px
#   src/calvex-24.svg -> calvex-24.png, calvex-36.png
#                                           program icon redrawn for 24 px, and 1.5x
#   calvex.svg        -> calvex-32.png ... calvex-128.png   program icon
set -eu
cd "$(dirname "$0")"

command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render.sh: needs rsvg-convert (apt-get install librsvg2-bin)" >&2
    exit 1
}
render() { rsvg-convert -w "$2" -h "$2" -o "$3" "$1"; }

for name in new open save arrow run run_blue; do
    render "src/$name.svg" 16 "$name.png"
    render "src/$name.svg" 24 "$name-24.png"
    render "src/$name.svg" 32 "$name-32.png"
done
# The program icon's sizes, as the build lists them (CALVEX_ICON_SIZES).
sizes=$(sed -n 's/^set(CALVEX_ICON_SIZES \([0-9 ]*\) CACHE.*/\1/p' ../../CMakeLists.txt)
[ -n "$sizes" ] || {
    echo "render.sh: no CALVEX_ICON_SIZES in CMakeLists.txt" >&2
    exit 1
}
for size in $sizes; do
    case $size in
    16) render src/calvex-16.svg 16 calvex-16.png ;;
    24 | 36) render src/calvex-24.svg "$size" "calvex-$size.png" ;;
    *) render calvex.svg "$size" "calvex-$size.png" ;;
    esac
done
echo "render.sh: PNGs written to $(pwd)"
