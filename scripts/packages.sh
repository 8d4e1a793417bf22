# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Installs the Debian packages named as arguments that are not installed yet.
# Sourced by the build scripts; does nothing when everything is present.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing ${missing[*]}"
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
}

# What every build needs: with Qt, the importer also needs SQLite, zlib and
# Zstandard, for Anki's collections and the archives they come in; review
# keeps its progress in SQLite.
BUILD_PACKAGES=(cmake make g++ libicu-dev libsqlite3-dev zlib1g-dev libzstd-dev)
# What the window needs, to build and to look as designed, with
# speech-dispatcher's own library for Read Aloud.
WINDOW_PACKAGES=(qt6-base-dev fonts-liberation2 libspeechd-dev pkg-config)
# What Read Aloud speaks through: the service and a voice.
SPEECH_PACKAGES=(speech-dispatcher speech-dispatcher-espeak-ng)
# What building the tests needs: GoogleTest.
GTEST_PACKAGES=(googletest libgtest-dev)
# What the fuzzers need besides: clang and its libFuzzer runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# A sound server of its own whose sink can be recorded, to hear Read Aloud.
SOUND_PACKAGES=(pulseaudio pulseaudio-utils)
# What running every test needs: GoogleTest, the validators of the desktop
# files, the man pages and the licence headers, the formatter, the fuzzers,
# a headless Wayland compositor to start the program under, Qt's WebP and
# TIFF readers, whose decoders the picture loader must keep in bounds,
# the desktop's tools that find a study's file type and open it, with a
# display, the Orca screen reader with its accessibility bus, a private
# D-Bus session, a window manager and key presses to study under it, and
# the speech stack with a sound server to hear Read Aloud, and for the
# importer, Debian's KVTML vocabularies and Mnemosyne, whose own exporter
# makes the files it reads, and FUSE with Python's binding to it for a share
# that stops answering.
TEST_PACKAGES=("${GTEST_PACKAGES[@]}" desktop-file-utils appstream man-db reuse clang-format
    "${FUZZ_PACKAGES[@]}" weston qt6-wayland qt6-image-formats-plugins
    xdg-utils libfile-mimeinfo-perl libglib2.0-bin shared-mime-info xvfb
    orca at-spi2-core dbus-daemon dbus-bin openbox xdotool
    "${SPEECH_PACKAGES[@]}" "${SOUND_PACKAGES[@]}" sqlite3
    kdeedu-kvtml-data mnemosyne fuse3 python3-fusepy)
# What the scheduler's differential test runs its reference, ts-fsrs from the
# npm registry, with. A Node.js from elsewhere brings its own npm, which
# Debian's npm package would conflict with: these are installed only where
# node or npm is missing (ensure_node).
NODE_PACKAGES=(nodejs npm)
ensure_node() {
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
        ensure_packages "${NODE_PACKAGES[@]}"
    fi
}
# What the benchmarks need besides: a display of their own, djpeg, the
# baseline of the picture figure, the speech stack for Read Aloud's, and
# for the importer's, the KVTML files and xmllint, its baseline.
BENCH_PACKAGES=(xvfb libjpeg-turbo-progs kdeedu-kvtml-data libxml2-utils "${SPEECH_PACKAGES[@]}" "${SOUND_PACKAGES[@]}")
# What building the Debian packages needs besides: debhelper, and the
# checkers their build runs on the desktop files and man pages; lintian to
# check them.
PACKAGE_PACKAGES=(dpkg-dev debhelper fakeroot desktop-file-utils appstream man-db lintian)
# What remaking the icons from their drawing needs (scripts/icons.sh).
ICON_PACKAGES=(librsvg2-bin)
