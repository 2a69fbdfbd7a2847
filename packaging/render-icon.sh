#!/usr/bin/env bash
# Renders the icon's PNG from its SVG, which is the one drawn by hand: run it after a change
# to tolvane-ide.svg and commit both. Needs rsvg-convert (Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
rsvg-convert --width 256 --height 256 tolvane-ide.svg --output tolvane-ide.png
