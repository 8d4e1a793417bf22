#!/bin/sh

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Starts the program under a headless Wayland compositor and checks, from the
# client's side of the protocol, that its window names the desktop entry (so
# that the compositor finds the entry's name and icon) and that a painted
# frame reached the screen. Exits 77, which the test counts as skipped, where
# weston or Qt's Wayland plugin is missing.
#   starts_under_wayland.sh PROGRAM APP_ID QT_PLUGIN_FOLDER
set -eu
program=$1
app_id=$2
plugins=$3

. "$(dirname "$0")/weston.sh"
skip_without_weston "$plugins"

make_scratch_home
start_weston

# A copy of its own, so that its library goes into the scratch folder.
mkdir "$work/program"
cp "$program" "$work/program/larkspan"
WAYLAND_DISPLAY=larkspan QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
    "$work/program/larkspan" >"$work/client.log" 2>&1 &
client_pid=$!

# Painted: a buffer was attached to the window's surface, and the compositor
# then reported the frame shown.
painted() {
    awk '/attach\(wl_buffer/ { attached = 1 }
         attached && /wl_callback@[0-9]+\.done\(/ { found = 1 }
         END { exit !found }' "$work/client.log"
}
if ! wait_until 200 0.1 "$client_pid" painted; then
    echo "the window was never painted; the client said:"
    grep -v '^\[' "$work/client.log" || true
    exit 1
fi

status=0
if ! grep -q "xdg_toplevel@[0-9]*\.set_app_id(\"$app_id\")" "$work/client.log"; then
    echo "the window does not name the desktop entry $app_id:"
    grep 'set_app_id' "$work/client.log" || echo "(no app id set)"
    status=1
fi
if ! kill -0 "$client_pid" 2>/dev/null; then
    echo "the program ended by itself"
    status=1
fi
[ "$status" -eq 0 ] && echo "started and painted under Wayland as $app_id"
exit "$status"
