#!/bin/sh

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Starts the program under a headless Wayland compositor and quits it by
# File > Exit, again and again, a little later each time, every other time
# while it plays a study whose picture's read never returns: every time, the
# process must be gone a few seconds after it quit. Exits 77, which the test
# counts as skipped, where weston or Qt's Wayland plugin is missing.
#   quits_under_wayland.sh QUIT_PROBE QT_PLUGIN_FOLDER [RUNS]
set -eu
probe=$1
plugins=$2
runs=${3:-30}

. "$(dirname "$0")/weston.sh"
skip_without_weston "$plugins"

make_scratch_home
start_weston

# A copy of its own, so that its library goes into the scratch folder.
mkdir "$work/program"
cp "$probe" "$work/program/larkspan"
printf 'PLAYED:\nQ-One\nA-Two\nP-/picture.png\nQ-Three\nA-Four\n' >"$work/played.qna"
gone() {
    ! kill -0 "$1" 2>/dev/null
}

run=1
while [ "$run" -le "$runs" ]; do
    # From right after the window is shown to one and a half seconds later.
    after=$(( (run * 137) % 1500 ))
    if [ $((run % 2)) -eq 0 ]; then
        set -- --playing --stuck-pictures "$work/played.qna"
    else
        set --
    fi
    WAYLAND_DISPLAY=larkspan QT_QPA_PLATFORM=wayland \
        "$work/program/larkspan" --after "$after" "$@" >"$work/out" 2>"$work/err" &
    client_pid=$!
    if ! wait_until 300 0.05 "$client_pid" grep -q quitting "$work/out"; then
        echo "run $run: the program did not get as far as quitting:"
        cat "$work/err"
        exit 1
    fi
    # Gone within five seconds of quitting.
    if ! wait_until 100 0.05 "" gone "$client_pid"; then
        echo "run $run (quit $after ms after the window was shown):" \
            "still running 5 seconds after it quit"
        exit 1
    fi
    status=0
    wait "$client_pid" || status=$?
    client_pid=
    if [ "$status" -ne 0 ]; then
        echo "run $run: ended with status $status:"
        cat "$work/err"
        exit 1
    fi
    run=$((run + 1))
done
echo "quit $runs times under Wayland, and ended every time"
