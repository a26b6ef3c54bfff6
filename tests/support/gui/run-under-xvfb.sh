#!/usr/bin/env bash
# Runs a tier-B GUI test program on a private X server with a window manager:
#   run-under-xvfb.sh <program> [arguments...]
# Starts Xvfb on a free display (never :0, no TCP), starts
# matchbox-window-manager, waits until it manages the screen, runs the
# program and stops both servers by their PIDs on every way out.
# Listing the tests (--gtest_list_tests) needs no display and is passed
# straight through, so CTest can use this as a CROSSCOMPILING_EMULATOR.
set -u

for argument in "$@"; do
    if [ "$argument" = "--gtest_list_tests" ]; then
        exec "$@"
    fi
done

readonly timeout_s=20
xvfb_pid=""
wm_pid=""
program_pid=""
server_home=""

stop_all() {
    local pid
    for pid in "$program_pid" "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
    done
    if [ -n "$server_home" ]; then
        rm -rf "$server_home"
    fi
}
trap stop_all EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

for tool in Xvfb matchbox-window-manager xdpyinfo xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "run-under-xvfb: $tool is missing (scripts/packages.sh installs it)" >&2
        exit 1
    fi
done

# The servers get a home of their own: nothing of theirs reaches the user's.
server_home=$(mktemp -d "${TMPDIR:-/tmp}/halcyra-xvfb.XXXXXX")

# Polls a command every 50 ms until it succeeds, the given process dies or
# the time-out passes.
wait_for() {
    local pid=$1
    shift
    local tries=$((timeout_s * 20))
    while [ "$tries" -gt 0 ]; do
        "$@" >/dev/null 2>&1 && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}

wm_is_up() {
    xprop -display ":$display" -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"
}

# A free display from 100 up: never :0, where test programs without a
# DISPLAY of their own would otherwise connect. A run owns a display only
# when the display's lock file names its own server, so two parallel runs
# that try one number never share a server.
display_is_ours() {
    xdpyinfo -display ":$display" >/dev/null 2>&1 &&
        [ "$(tr -dc '0-9' <"/tmp/.X${display}-lock" 2>/dev/null)" = "$xvfb_pid" ]
}

stop_servers() {
    local pid
    for pid in "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
    done
    wm_pid=""
    xvfb_pid=""
}

# Starts both servers on a free display; fails when either does not come up.
start_servers() {
    display=$((100 + (RANDOM + $$) % 800))
    if [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; then
        return 1
    fi

    HOME=$server_home Xvfb ":$display" -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    wait_for "$xvfb_pid" display_is_ours || return 1

    HOME=$server_home DISPLAY=":$display" matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
    wm_pid=$!
    wait_for "$wm_pid" wm_is_up
}

# A taken display, or a pair that does not come up under heavy parallel
# load, is rare; another display then does.
display=""
started=""
for attempt in $(seq 1 30); do
    if start_servers; then
        started=yes
        break
    fi
    stop_servers
done

if [ -z "$started" ]; then
    echo "run-under-xvfb: no X server with a window manager could be started" >&2
    exit 1
fi

DISPLAY=":$display" "$@" &
program_pid=$!
wait "$program_pid"
status=$?
program_pid=""
exit "$status"
