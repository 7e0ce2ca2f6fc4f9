#!/bin/sh
# Runs a test program on a private X display with a window manager, for the tests of
# what depends on window frames and keyboard focus. Usage: on-desktop.sh PROGRAM [ARGS...]
set -eu
# What the desktop's own libraries keep until the process ends is not the tests' leak.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/desktop-lsan.supp"
export LSAN_OPTIONS
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 -nolisten tcp" sh -c '
    # The window manager can fail to take a display that has only just started: it is
    # started again (three times at most), and what it said is shown if it never takes it.
    wmlog=$(mktemp)
    starts=0
    wm=
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        if [ -z "$wm" ] || ! kill -0 $wm 2>/dev/null; then
            starts=$((starts + 1))
            if [ $starts -gt 3 ]; then break; fi
            openbox >>"$wmlog" 2>&1 &
            wm=$!
            tries=0
        fi
        tries=$((tries + 1))
        if [ $tries -gt 400 ]; then break; fi
        sleep 0.05
    done
    if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
        echo "the window manager did not start:" >&2
        cat "$wmlog" >&2
        rm -f "$wmlog"
        kill $wm 2>/dev/null || true
        exit 1
    fi
    rm -f "$wmlog"
    status=0
    QT_QPA_PLATFORM=xcb "$@" || status=$?
    kill $wm 2>/dev/null || true
    exit $status
' on-desktop "$@"
