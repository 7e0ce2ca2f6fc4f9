#!/bin/sh
# Runs a test program on a private X display with a window manager, for the tests of
# what depends on window frames and keyboard focus. Usage: on-desktop.sh PROGRAM [ARGS...]
set -eu
# What the desktop's own libraries keep until the process ends is not the tests' leak.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/desktop-lsan.supp"
export LSAN_OPTIONS
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 -nolisten tcp" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    # The window manager has taken the screen once the root window names its check window.
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        tries=$((tries + 1))
        if [ $tries -gt 200 ]; then echo "the window manager did not start" >&2; kill $wm; exit 1; fi
        sleep 0.05
    done
    status=0
    QT_QPA_PLATFORM=xcb "$@" || status=$?
    kill $wm 2>/dev/null || true
    exit $status
' on-desktop "$@"
