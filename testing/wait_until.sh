# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

# Sourced by the tests written in shell.

# Runs COMMAND every PAUSE seconds until it succeeds, at most TRIES times
# after the first; gives up at once when the process PID, unless PID is
# empty, has ended meanwhile. Succeeds when COMMAND did.
#   wait_until TRIES PAUSE PID COMMAND [ARGUMENT]...
wait_until() {
    wait_tries=$1
    wait_pause=$2
    wait_pid=$3
    shift 3
    until "$@"; do
        wait_tries=$((wait_tries - 1))
        if [ "$wait_tries" -lt 0 ]; then
            return 1
        fi
        if [ -n "$wait_pid" ] && ! kill -0 "$wait_pid" 2>/dev/null; then
            return 1
        fi
        sleep "$wait_pause"
    done
}
