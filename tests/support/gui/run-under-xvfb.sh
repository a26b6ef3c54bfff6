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

# A free display: parallel runs each take their own; a display whose lock is
# taken between the check and the start makes Xvfb exit, and the next is tried.
display=""
for attempt in $(seq 1 30); do
    candidate=$((100 + (RANDOM + $$ + attempt) % 800))
    if [ -e "/tmp/.X${candidate}-lock" ] || [ -e "/tmp/.X11-unix/X${candidate}" ]; then
        continue
    fi
    HOME=$server_home Xvfb ":$candidate" -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    if wait_for "$xvfb_pid" xdpyinfo -display ":$candidate"; then
        display=$candidate
        break
    fi
    kill -TERM "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done

if [ -z "$display" ]; then
    echo "run-under-xvfb: no X server could be started" >&2
    exit 1
fi

HOME=$server_home DISPLAY=":$display" matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
wm_pid=$!
if ! wait_for "$wm_pid" wm_is_up; then
    echo "run-under-xvfb: the window manager did not come up on :$display" >&2
    exit 1
fi

DISPLAY=":$display" "$@" &
program_pid=$!
wait "$program_pid"
status=$?
program_pid=""
exit "$status"
