# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Sourced by the tests that run the program under a headless Wayland
# compositor, which lie beside it.

. "$(dirname "$0")/../../testing/wait_until.sh"

# Exits 77, which the tests count as skipped, where weston or Qt's Wayland
# plugin in the Qt plugin folder $1 is missing.
skip_without_weston() {
    if ! command -v weston >/dev/null 2>&1; then
        echo "weston is not installed: skipped"
        exit 77
    fi
    if [ ! -e "$1/platforms/libqwayland-generic.so" ]; then
        echo "Qt's Wayland plugin (qt6-wayland) is not installed: skipped"
        exit 77
    fi
}

# Makes a scratch folder, $work, the home and the runtime folder of all that
# the test runs, and removes it when the test ends, after ending the program
# under test (client_pid) and weston (weston_pid), by their ids.
make_scratch_home() {
    work=$(mktemp -d)
    weston_pid=
    client_pid=
    trap cleanup EXIT
    chmod 700 "$work"
    export XDG_RUNTIME_DIR="$work"
    export HOME="$work"
    unset DISPLAY
}
cleanup() {
    [ -n "$client_pid" ] && kill -KILL "$client_pid" 2>/dev/null || true
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}

# Starts weston with the socket "larkspan" in $XDG_RUNTIME_DIR and waits for
# it; sets weston_pid, for the caller to end it.
start_weston() {
    # The pixman renderer composites for real; without it the headless
    # backend draws nothing.
    weston --backend=headless-backend.so --use-pixman --socket=larkspan --idle-time=0 \
        --no-config >"$XDG_RUNTIME_DIR/weston.log" 2>&1 &
    weston_pid=$!
    if ! wait_until 100 0.1 "$weston_pid" [ -S "$XDG_RUNTIME_DIR/larkspan" ]; then
        echo "weston did not start:"
        cat "$XDG_RUNTIME_DIR/weston.log"
        exit 1
    fi
}
