#!/usr/bin/env bash

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Builds Larkspan's Debian packages, the source package and the binary one,
# from debian/, with dpkg-buildpackage, in build-package/, and checks them
# with lintian. Install the binary one with
#   sudo apt install ./build-package/larkspan_*.deb
# The files the tree holds now are packaged, committed or not; the same
# commit packaged twice gives the same bytes, from a clone or from a
# tarball that git archive made of it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}" "${GTEST_PACKAGES[@]}" \
    "${PACKAGE_PACKAGES[@]}"

version=$(sed -n '1s/^larkspan (\([^)]*\)).*/\1/p' debian/changelog)

# Every time stamp in the packages is the commit's (the convention of
# reproducible-builds.org), unless the caller gives one: from git in a
# clone, and in a tarball from what git archive wrote into .commit-time.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if commit_time=$(git log -1 --format=%ct 2>/dev/null); then
        SOURCE_DATE_EPOCH=$commit_time
    elif grep -qx '[0-9][0-9]*' .commit-time; then
        SOURCE_DATE_EPOCH=$(cat .commit-time)
    fi
fi
# Without either, dpkg takes the day of the newest changelog entry.
[ -n "${SOURCE_DATE_EPOCH:-}" ] && export SOURCE_DATE_EPOCH

# Built in a copy of the tree, so that the packages land in build-package/
# and the tree keeps no build output.
rm -rf build-package
tree="build-package/larkspan-$version"
mkdir -p "$tree"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar --null -T - -cf - | tar -xf - -C "$tree"
else
    tar --exclude='./build' --exclude='./build-*' --exclude='./obj-*' -cf - . | tar -xf - -C "$tree"
fi
(cd "$tree" && dpkg-buildpackage -us -uc)
lintian --info --fail-on error,warning "build-package/larkspan_${version}_"*.changes
ls build-package/*.deb build-package/*.dsc
