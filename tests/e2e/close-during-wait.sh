#!/usr/bin/env bash
# End to end, on a virtual X display: the real program, driven by keyboard
# and mouse. A run waits for a confirmation; the window is closed meanwhile
# (Exit button); the window stays, the run goes on when answered, writes
# its files, and then the program ends with exit code 0.
#
# usage: close-during-wait.sh PATH/TO/numoria     (exit 77: no X tools here)
set -u
exe=$1
. "$(dirname "$0")/lib.sh"

mkdir -p "$work/data/sub"
printf 'x x' >"$work/data/a.txt"
printf 'x' >"$work/data/sub/b.txt"

start_program "$exe"
id=$(window_titled "【ヌモリア！】　Ver．１．1") || fail "no window"

# Client coordinates of the layout: the menu bar sits above the client area
# of 406 pixels.
eval "$(xdotool getwindowgeometry --shell "$id")"
menu=$((HEIGHT - 406))
click() { xdotool mousemove --window "$id" "$1" "$((menu + $2))" click 1; sleep 0.5; }
speed=164  # top of the lower panel

xdotool windowfocus --sync "$id"
xdotool key --delay 80 Tab ctrl+a
xdotool type --delay 20 "$work/data/"
xdotool key --delay 80 Tab ctrl+a
xdotool type --delay 20 '*.txt'
xdotool key --delay 80 Tab Tab ctrl+a
xdotool type --delay 20 'x'
xdotool key --delay 80 Tab ctrl+a
xdotool type --delay 20 'y'
# The confirmation box is yellow while it waits; its frame's inside at
# its top left corner shows it.
box_x=$((197 + 4)) box_y=$((menu + speed + 138 + 8))
xdotool key --delay 300 alt+f r
pixel_becomes "$id" "$box_x" "$box_y" is '#FFFF00' || fail "the first occurrence never waited"

click 28 $((speed + 127))                    # ExitBtn: close during the wait
kill -0 "$app" 2>/dev/null || fail "the program ended during the wait"
[ "$(cat "$work/data/a.txt")" = "x x" ] || fail "a file was written before its answer"

click $((197 + 179 + 22)) $((speed + 138 + 26))   # 全部 for a.txt
# a.txt is saved before the run goes on to sub/b.txt: on a busy disk that
# can take longer than a click's pause.
for _ in $(seq 1 50); do [ "$(cat "$work/data/a.txt")" = "y y" ] && break; sleep 0.2; done
pixel_becomes "$id" "$box_x" "$box_y" is '#FFFF00' || fail "the occurrence in sub/b.txt never waited"
click $((197 + 43 + 23)) $((speed + 138 + 26))    # 置換 for sub/b.txt

for _ in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.2; done
kill -0 "$app" 2>/dev/null && fail "the program did not end after the run"
wait "$app"
code=$?
app=
[ "$code" = 0 ] || fail "exit code $code"
[ "$(cat "$work/data/a.txt")" = "y y" ] || fail "a.txt: $(cat "$work/data/a.txt")"
[ "$(cat "$work/data/sub/b.txt")" = "y" ] || fail "b.txt: $(cat "$work/data/sub/b.txt")"
echo "ok: run finished after the close, files written, exit code 0"
