#!/usr/bin/env bash
# Takes screenshots of numoria on a virtual X display (Xvfb).
#
# Usage: scripts/screenshot.sh [OUT_DIR] [en]   (OUT_DIR defaults to docs/)
#
# With "en", the program runs under an English locale and the shots are
# named screenshot-idle-en.png and screenshot-confirm-en.png.
#
# Writes OUT_DIR/screenshot-idle.png: the whole 1024 x 768 screen shortly
# after the main window has appeared, showing the how-to-use document.
# The program is started from build/numoria (or from $NUMORIA_EXE), and is
# ended by this script when the shot has been taken; the script never builds
# it (scripts/build.sh does).
#
# Second shot, during a confirmation wait (OUT_DIR/screenshot-confirm.png),
# taken as a user would get there: the script makes a small sample tree of
# two HTML files that link to www.oldisp.com, types its folder and "*.html"
# into the scope fields with xdotool, and starts the run from the File menu
# (Alt+F, R). Confirmation is ticked at start, so the first occurrence is
# selected and the yellow box waits; the shot is taken, and the program is
# ended without an answer, so nothing is written.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs}
suffix=
if [ "${2:-}" = en ]; then
  suffix=-en
  export LANG=en_US.UTF-8
  unset LC_ALL LC_MESSAGES LANGUAGE
else
  # The original texts, whatever this machine's locale.
  export LANG=C.UTF-8
  unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE
fi
exe=${NUMORIA_EXE:-$root/build/numoria}
width=1024
height=768

if [ ! -x "$exe" ]; then
  echo "screenshot: $exe is missing; build it first (scripts/build.sh)" >&2
  exit 1
fi
for tool in Xvfb xwininfo import xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "screenshot: $tool is missing (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/numoria-shot.XXXXXX")
xvfb_pid=
app_pid=

stop_app() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
    for _ in $(seq 1 20); do
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$app_pid" 2>/dev/null || true
  fi
  if [ -n "$app_pid" ]; then
    wait "$app_pid" 2>/dev/null || true
  fi
  app_pid=
}

cleanup() {
  stop_app
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Start Xvfb on a display that it picks itself (-displayfd), so the script
# never collides with another X server.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
display=
for _ in $(seq 1 100); do
  display=$(tr -d '[:space:]' <"$work/display" 2>/dev/null || true)
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$display" ]; then
  echo "screenshot: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# The main window is the program's top-level window at least 600 pixels
# wide (the failure box, when the how-to-use document is missing, is
# smaller). Prints its id, or nothing.
main_window() {
  xwininfo -root -children 2>/dev/null |
    awk '/\("numoria" "numoria"\)/ {
      for (i = 2; i <= NF; i++)
        if ($i ~ /^[0-9]+x[0-9]+[+-]/) {
          split($i, g, "x")
          if (g[1] + 0 >= 600) { print $1; exit }
        }
    }' || true
}

# Starts the program, waits up to 20 s for its window to be mapped and
# painted, runs $2 (a function, if given) with the window id, and takes a
# shot of the whole screen into $1.
shoot() {
  local file=$1 action=${2:-}
  "$exe" >"$work/app.log" 2>&1 &
  app_pid=$!
  local id=
  for _ in $(seq 1 200); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      echo "screenshot: numoria ended before its window appeared:" >&2
      cat "$work/app.log" >&2
      return 1
    fi
    id=$(main_window)
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      break
    fi
    id=
    sleep 0.1
  done
  if [ -z "$id" ]; then
    echo "screenshot: no main window after 20 s (a failure box may be waiting); shooting the screen as it is" >&2
  fi
  sleep 1.5  # let it paint
  if [ -n "$action" ] && [ -n "$id" ]; then
    "$action" "$id"
    sleep 1.5
  fi
  import -display "$DISPLAY" -window root "$file"
  echo "screenshot: wrote $file"
  stop_app
}

shoot "$out/screenshot-idle$suffix.png"

# Types the sample folder into the directory field and "*.html" into the
# wildcard field, then chooses 置き換え実行 (Replace) from the File menu.
start_run() {
  local id=$1
  xdotool windowfocus --sync "$id"
  xdotool key --delay 80 Tab ctrl+a
  xdotool type --delay 20 "$sample/"
  xdotool key --delay 80 Tab ctrl+a
  xdotool type --delay 20 '*.html'
  xdotool key --delay 200 alt+f r
}

sample="$work/sample"
mkdir -p "$sample/sub"
printf '<a href="http://www.oldisp.com/~nanashi/">HOME</a>\r\n<a href="http://www.oldisp.com/~nanashi/link.html">LINK</a>\r\n' >"$sample/index.html"
printf '<a href="http://www.oldisp.com/~nanashi/">BACK</a>\r\n' >"$sample/sub/link.html"
shoot "$out/screenshot-confirm$suffix.png" start_run
