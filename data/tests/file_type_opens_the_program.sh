#!/bin/sh

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Installs the build into a prefix of its own and asks the desktop's own
# tools, as a user with a fresh home who has only that prefix: what type a
# study file is, which program opens that type, and then opens a study as a
# file manager does (xdg-open), which must make it the program's current
# study. Asks as a generic desktop does (shared-mime-info through
# File::MimeInfo) and as GNOME does (GIO). The program runs on a private X
# display. Exits 77, which the test counts as skipped, where a tool is
# missing.
#   file_type_opens_the_program.sh BUILD_FOLDER MIME_TYPE APP_ID BINDIR DATADIR
set -eu
build=$1
mime_type=$2
app_id=$3
bindir=$4
datadir=$5

. "$(dirname "$0")/../../testing/wait_until.sh"

for tool in xdg-mime xdg-open mimetype gio update-mime-database update-desktop-database Xvfb; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed: skipped"
        exit 77
    fi
done

work=$(mktemp -d)
opener_pid=
display_pid=
cleanup() {
    # The opener and the program it started are a process group of their own.
    [ -n "$opener_pid" ] && kill -KILL "-$opener_pid" 2>/dev/null || true
    [ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    exit 1
}

# A user of their own: not root, whose rights would hide a fault of rights.
home="$work/home"
mkdir -p "$home/studies/pictures" "$home/runtime"
chmod 700 "$home/runtime"
printf 'ANATOMY:\nQ-The thigh bone\n' >"$home/studies/anatomy.qna"
printf 'a picture\n' >"$home/studies/pictures/femur.jpg"
as_user=
if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$home"
    as_user="setpriv --reuid=65534 --regid=65534 --clear-groups --"
fi
# A display the user may use, on the first free number.
Xvfb -displayfd 3 -ac -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
display_pid=$!
if ! wait_until 100 0.1 "$display_pid" [ -s "$work/display" ]; then
    echo "Xvfb did not start:"
    cat "$work/xvfb.log"
    exit 1
fi

# The user's whole environment; mktemp's names hold no blanks.
user_environment="PATH=$prefix/$bindir:/usr/bin:/bin HOME=$home
    XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config
    XDG_DATA_DIRS=$prefix/$datadir XDG_CONFIG_DIRS=$work/no-config
    XDG_RUNTIME_DIR=$home/runtime DISPLAY=:$(cat "$work/display")"
user() {
    # shellcheck disable=SC2086 # lists of words
    env -i $user_environment XDG_CURRENT_DESKTOP="$desktop" $as_user "$@"
}
study="$home/studies/anatomy.qna"
status=0
for desktop in X-Generic GNOME; do
    found=$(user xdg-mime query filetype "$study")
    if [ "$found" != "$mime_type" ]; then
        echo "$desktop: xdg-mime says $study is \"$found\", not $mime_type"
        status=1
    fi
    opener=$(user xdg-mime query default "$mime_type")
    if [ "$opener" != "$app_id.desktop" ]; then
        echo "$desktop: xdg-mime opens $mime_type with \"$opener\", not $app_id.desktop"
        status=1
    fi
done
[ "$status" -eq 0 ] || exit 1

# Opens the study NAME.qna with OPENER on DESKTOP, as a file manager does:
# the program must make it its current study, showing its picture from
# beside it, and is then ended.
open_study() {
    name=$1
    desktop=$2
    shift 2
    title=$(echo "$name" | tr a-z A-Z)
    study="$home/studies/$name.qna"
    printf '%s:\nQ-What is shown\nP-pictures/femur.jpg\n' "$title" >"$study"
    chown --reference="$home" "$study"
    # In a session of its own, so that the program it starts ends with it.
    # shellcheck disable=SC2086 # lists of words
    setsid env -i $user_environment XDG_CURRENT_DESKTOP="$desktop" $as_user "$@" "$study" \
        >"$work/opened.log" 2>&1 &
    opener_pid=$!
    current="$home/.local/share/Larkspan/default.ini"
    if ! wait_until 300 0.1 "" grep -qs "$title:" "$current"; then
        echo "$*: $study did not become the current study; it said:"
        cat "$work/opened.log"
        exit 1
    fi
    if ! grep -q "^P-$home/studies/pictures/femur.jpg\$" "$current"; then
        echo "$*: the current study does not show the picture beside the study:"
        cat "$current"
        exit 1
    fi
    kill -KILL "-$opener_pid"
    wait "$opener_pid" 2>/dev/null || true
    opener_pid=
}
open_study anatomy X-Generic xdg-open
open_study botany GNOME gio open
echo "a study is $mime_type, opened by $app_id.desktop, as xdg-open and gio open start it"
