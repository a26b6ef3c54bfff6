#!/usr/bin/env bash
# Runs a tier-B GUI test program on a private X server with a window manager:
#   run-under-xvfb.sh <program> [arguments...]
# Starts Xvfb on a free display of its own choosing (no TCP), starts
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

# A free display, chosen by Xvfb itself (-displayfd): it takes the first
# display whose lock it can get and writes its number once it accepts
# connections, so parallel runs never meet on one display and never talk
# to a server of someone else's (a desktop's :0 included).
display_file="$server_home/display"

display_is_known() {
    [ -s "$display_file" ] && grep -q '[0-9]' "$display_file"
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

# Starts both servers; fails when either does not come up.
start_servers() {
    : >"$display_file"
    HOME=$server_home Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    wait_for "$xvfb_pid" display_is_known || return 1
    display=$(tr -dc '0-9' <"$display_file")

    HOME=$server_home DISPLAY=":$display" matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
    wm_pid=$!
    wait_for "$wm_pid" wm_is_up
}

# A server that another run's shutting down disturbs at the wrong moment
# (its display's socket removed under it) is rare under heavy parallel
# load; a fresh pair then does.
display=""
started=""
for attempt in 1 2 3 4 5; do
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
