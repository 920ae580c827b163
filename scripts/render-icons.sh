#!/usr/bin/env bash
# Renders the 48 and 256 px PNG icons from the SVG (after a change to it).
# The PNGs are committed, so building needs no SVG renderer.
# Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 48 256; do
  rsvg-convert -w "$size" -h "$size" io.github.holtmere.Brisvane.svg -o "io.github.holtmere.Brisvane-$size.png"
done
