#!/usr/bin/env bash

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Remakes the program's PNG icons, data/icons/larkspan-SIZE.png, from the one
# drawing, data/larkspan.svg, at each size that desktops pick from: menus,
# task switchers and software centres. The build installs and embeds what it
# finds there; run this after changing the drawing, and commit the result.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${ICON_PACKAGES[@]}"

rm -f data/icons/larkspan-*.png
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "data/icons/larkspan-$size.png" \
        data/larkspan.svg
done
ls data/icons
