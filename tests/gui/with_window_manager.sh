#!/bin/sh
# Runs a command on a private X display where a window manager frames the
# windows with a title bar, as on a user's desktop.
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  openbox >/dev/null 2>&1 &
  for i in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  "$@"
  code=$?
  kill $! 2>/dev/null
  exit $code' sh "$@"
