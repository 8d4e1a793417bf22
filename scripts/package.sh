#!/usr/bin/env bash

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Builds the Debian package of Larkspan, installed under /usr, in
# build-package/ and prints the name of the .deb. Install it with
#   sudo apt install ./build-package/larkspan_*.deb
# The same commit packaged twice gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

# Every time stamp in the package is the last commit's (the convention of
# reproducible-builds.org), unless the caller gives one.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date -u -d 2026-12-22 +%s)
fi
export SOURCE_DATE_EPOCH
# The folders the install makes take their rights from the umask, as they
# do in dpkg-buildpackage, which sets this one.
umask 022

# Debian's own compiler and linker flags, hardening included, as a build by
# Debian's tools gets them: with the build type None, which adds no flags of
# its own, and without warnings as errors, which a newer compiler's new
# warnings would break. CMake does not read CPPFLAGS.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"

# Afresh each time: the flags are read only when a folder is first configured.
rm -rf build-package
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DLARKSPAN_BUILD_TESTS=OFF -DLARKSPAN_WARNINGS_AS_ERRORS=OFF
cmake --build build-package --parallel "$(nproc)"
(cd build-package && cpack -G DEB)
ls build-package/larkspan_*.deb
