#!/usr/bin/env bash

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Runs the Release suite as an ordinary user, on a copy of this tree that the
# user may write, for a root who runs the test command: a fault that shows
# only for ordinary users (a folder that root may write and nobody else may)
# then fails it too. The user is $LARKSPAN_TEST_USER, or larkspan-test, which
# is made as a system user without a home or a login when there is none. The
# copy is the tree as it is, changes not yet committed included, without its
# build folders, and goes when the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    echo "scripts/test-as-user.sh: only root runs the suite as another user;" \
        "an ordinary user runs scripts/test.sh" >&2
    exit 2
fi

user=${LARKSPAN_TEST_USER:-larkspan-test}
if ! id -u "$user" >/dev/null 2>&1; then
    echo "Making the system user $user, to run the suite as"
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
        --shell /usr/sbin/nologin "$user"
fi

copy=$(mktemp -d "${TMPDIR:-/tmp}/larkspan-as-$user.XXXXXX")
trap 'rm -rf "$copy"' EXIT
mkdir -p "$copy/tree" "$copy/home" "$copy/tmp" "$copy/runtime"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null |
        tar -xf - -C "$copy/tree"
else
    tar --exclude='./build*' -cf - . | tar -xf - -C "$copy/tree"
fi
chown -R "$user:" "$copy"
chmod 0700 "$copy/runtime"

printf '\n=== %s\n' "Running the Release suite again as $user, on a copy in $copy/tree"
runuser -u "$user" -- env -i PATH="$PATH" LANG=C.UTF-8 HOME="$copy/home" \
    TMPDIR="$copy/tmp" XDG_RUNTIME_DIR="$copy/runtime" \
    bash "$copy/tree/scripts/test.sh" --release
