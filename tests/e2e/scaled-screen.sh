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
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "window at $X,$Y size ${WIDTH}x$HEIGHT"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] || fail "off the top left of the screen"
[ $((X + WIDTH)) -le 1024 ] && [ $((Y + HEIGHT)) -le 768 ] || fail "off the bottom right of the screen"
echo "ok: the scaled window lies on the screen"
