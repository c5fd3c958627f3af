#!/usr/bin/env bash
# End to end, on a virtual X display of 1024 x 768 scaled by 1.5: the main
# window opens wholly on the screen.
#
# usage: scaled-screen.sh PATH/TO/numoria     (exit 77: no X tools here)
set -u
exe=$1
. "$(dirname "$0")/lib.sh"

export QT_SCALE_FACTOR=1.5
start_program "$exe"
main=$(window_titled "【ヌモリア！】　Ver．１．1") || fail "main window"
# The window is placed as it is shown: waits up to 20 s for it to lie on
# the screen, and fails with where it lies when it never does.
on_screen() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ $((Y + HEIGHT)) -le 768 ]
}
for _ in $(seq 1 100); do on_screen && break; sleep 0.2; done
echo "window at $X,$Y size ${WIDTH}x$HEIGHT"
on_screen || fail "not wholly on the screen"
echo "ok: the scaled window lies on the screen"
