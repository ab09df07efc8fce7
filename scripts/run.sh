#!/usr/bin/env bash
# Installs what the project needs, builds the game and starts it in a window. Without a display it runs
# the window under Xvfb when KABLOOM_XVFB=1, and otherwise the headless driver on scripts/sample.script
# (JSON lines on standard output). Extra arguments go to the program, e.g. `scripts/run.sh --size 1280x720`.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}

if [ -z "${SKIP_INSTALL:-}" ]; then
    scripts/install-deps.sh
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target kabloom kabloom-server

game=build/src/app/kabloom

# The two-player battle talks to a companion server on 127.0.0.1; start one for this session unless one
# is already listening (KABLOOM_NO_SERVER=1 skips it).
start_server() {
    if [ -n "${KABLOOM_NO_SERVER:-}" ]; then
        return
    fi
    build/server/kabloom-server --quiet >/dev/null 2>&1 &
    server_pid=$!
    trap 'kill "$server_pid" 2>/dev/null || true' EXIT
}

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    start_server
    "$game" "$@"
elif [ -n "${KABLOOM_XVFB:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    echo "run.sh: no display; the window runs under Xvfb, a virtual display, where it is invisible." >&2
    echo "run.sh: stop it with Ctrl+C; its diagnostic log is kabloom.log in the data folder." >&2
    start_server
    xvfb-run -a -s "-screen 0 1280x720x24" "$game" "$@"
else
    echo "run.sh: no display; running the headless driver on scripts/sample.script" >&2
    exec "$game" --headless --seed 1 --script scripts/sample.script "$@"
fi
