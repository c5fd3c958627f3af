#!/usr/bin/env bash
# End to end, on a virtual X display: the titles the desktop shows are the
# program's own, with nothing appended: the failure box (the how-to-use
# document is missing), then the main window, then the open dialog.
#
# usage: window-titles.sh PATH/TO/numoria     (exit 77: no X tools here)
set -u
exe=$1
. "$(dirname "$0")/lib.sh"

mkdir -p "$work/bin"
cp "$exe" "$(dirname "$exe")/libnumoria-window.so" "$work/bin/"  # without its documents beside it
start_program "$work/bin/numoria"

box=$(window_titled "【ヌモリア！】") || fail "failure box"
xdotool windowfocus --sync "$box" key Return
main=$(window_titled "【ヌモリア！】　Ver．１．1") || fail "main window"
xdotool windowfocus --sync "$main"
xdotool key --delay 300 alt+f p
dialog=$(window_titled "検索するディレクトリでファイルを選ぶ") || fail "open dialog"
xdotool windowfocus --sync "$dialog" key Escape
echo "ok: failure box, main window and open dialog carry their own titles"
