#!/bin/sh
# Regenerate every PNG in ui/icons from its SVG source.
#
# Needs rsvg-convert: Debian/Ubuntu package librsvg2-bin
# (apt-get install librsvg2-bin).  ImageMagick's `convert` is not used: unless
# it was built with librsvg, its own SVG renderer paints the gradients black.
# The PNGs are committed, so building Calvex needs neither tool.
#
#   src/<name>.svg    -> <name>.png         tool-bar pictures, 16x16
#   calvex.svg        -> calvex-32.png, calvex-48.png, calvex-64.png  program icon
#   src/calvex-16.svg -> calvex-16.png      program icon redrawn for 16 px
#   src/calvex-24.svg -> calvex-24.png      program icon redrawn for 24 px
set -eu
cd "$(dirname "$0")"

command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render.sh: needs rsvg-convert (apt-get install librsvg2-bin)" >&2
    exit 1
}
render() { rsvg-convert -w "$2" -h "$2" -o "$3" "$1"; }

for name in new open save arrow run run_blue; do
    render "src/$name.svg" 16 "$name.png"
done
render src/calvex-16.svg 16 calvex-16.png
render src/calvex-24.svg 24 calvex-24.png
for size in 32 48 64; do
    render calvex.svg "$size" "calvex-$size.png"
done
echo "render.sh: PNGs written to $(pwd)"
