#!/usr/bin/env bash
# End to end, on a virtual X display, under a Shift-JIS locale: the
# property that older window managers and tools read for a title (WM_NAME)
# holds the title as it is, like the one newer ones read (_NET_WM_NAME):
# first the failure box (the how-to-use document is missing), then the
# main window.
#
# usage: legacy-window-names.sh PATH/TO/numoria     (exit 77: no X tools here)
set -u
exe=$1
. "$(dirname "$0")/lib.sh"
command -v xprop >/dev/null || exit 77

# WM_NAME as a reader in a UTF-8 locale decodes it.
legacy_name() { LANG=C.UTF-8 LC_ALL=C.UTF-8 xprop -id "$1" WM_NAME; }

expect_name() {
  local id=$1 title=$2 seen
  seen=$(legacy_name "$id")
  [ "$seen" = "WM_NAME(COMPOUND_TEXT) = \"$title\"" ] || fail "WM_NAME of '$title' reads: $seen"
}

mkdir -p "$work/bin"
cp "$exe" "$(dirname "$exe")/libnumoria-window.so" "$work/bin/"  # without its documents beside it
LANG=ja_JP.SJIS LC_ALL= LC_CTYPE= "$work/bin/numoria" >"$work/app.log" 2>&1 &
app=$!

box=$(window_titled "【ヌモリア！】") || fail "failure box"
expect_name "$box" "【ヌモリア！】"
xdotool windowfocus --sync "$box" key Return
main=$(window_titled "【ヌモリア！】　Ver．１．1") || fail "main window"
expect_name "$main" "【ヌモリア！】　Ver．１．1"
echo "ok: WM_NAME of the failure box and of the main window read as their titles"
