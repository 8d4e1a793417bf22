#!/bin/sh

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# The newest entry of the Debian changelog is this release, on its day:
#   changelog_is_this_release.sh CHANGELOG VERSION DAY
# The version and day are the build's own; the changelog cannot take them
# from the build, since dpkg reads it before anything is built.
set -eu
changelog=$1 version=$2 day=$3

first=$(head -n 1 "$changelog")
case $first in
    "larkspan ($version) "*) ;;
    *)
        echo "debian/changelog begins \"$first\", not with version $version" >&2
        exit 1
        ;;
esac
# The trailer of the first entry: " -- Name <address>  Sat, 02 Jan 2027 ...".
trailer=$(grep -m 1 '^ -- ' "$changelog")
written=$(LC_ALL=C date -u -d "${trailer##*>  }" +%F)
if [ "$written" != "$day" ]; then
    echo "debian/changelog dates $version $written, the release is of $day" >&2
    exit 1
fi
