#!/usr/bin/env bash
# Takes screenshots of numoria on a virtual X display (Xvfb).
#
# Usage: scripts/screenshot.sh [OUT_DIR]        (OUT_DIR defaults to docs/)
#
# Writes OUT_DIR/screenshot-idle.png: the whole 1024 x 768 screen shortly
# after the main window has appeared, showing the how-to-use document.
# The program is started from build/numoria (or from $NUMORIA_EXE), and is
# ended by this script when the shot has been taken; the script never builds
# it (scripts/build.sh does).
#
# Second shot, during a confirmation wait (OUT_DIR/screenshot-confirm.png).
# With SCREENSHOT_CONFIRM=1 the script makes a small sample tree in a
# temporary folder (two HTML files that link to www.oldisp.com) and starts
# the program a second time with
#     NUMORIA_SCREENSHOT_RUN=<that folder>/
# in its environment. A program that honours the variable fills the fields
# as the scope picker would (directory <folder>/, wildcard *.html), leaves
# Search/Replace at their initial texts and "置き換えの確認をする" ticked,
# and starts a run once the window is shown, so the first occurrence is
# selected and the yellow confirmation box waits for an answer. The script
# waits a few seconds and takes the shot, then ends the program; the wait
# costs no CPU, and nothing is written because no button is pressed. A
# program that does not honour the variable simply shows its idle window
# again, and the script says so.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs}
exe=${NUMORIA_EXE:-$root/build/numoria}
width=1024
height=768

if [ ! -x "$exe" ]; then
  echo "screenshot: $exe is missing; build it first (scripts/build.sh)" >&2
  exit 1
fi
for tool in Xvfb xwininfo import; do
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
# painted, and takes a shot of the whole screen into $1.
shoot() {
  local file=$1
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
  sleep "${SCREENSHOT_SETTLE:-1.5}"  # let it paint, and any run reach its wait
  import -display "$DISPLAY" -window root "$file"
  echo "screenshot: wrote $file"
  stop_app
}

shoot "$out/screenshot-idle.png"

if [ "${SCREENSHOT_CONFIRM:-0}" = 1 ]; then
  sample="$work/sample"
  mkdir -p "$sample/sub"
  printf '<a href="http://www.oldisp.com/~nanashi/">HOME</a>\r\n<a href="http://www.oldisp.com/~nanashi/link.html">LINK</a>\r\n' >"$sample/index.html"
  printf '<a href="http://www.oldisp.com/~nanashi/">BACK</a>\r\n' >"$sample/sub/link.html"
  export NUMORIA_SCREENSHOT_RUN="$sample/"
  SCREENSHOT_SETTLE=${SCREENSHOT_SETTLE:-3} shoot "$out/screenshot-confirm.png"
  unset NUMORIA_SCREENSHOT_RUN
  if cmp -s "$out/screenshot-idle.png" "$out/screenshot-confirm.png"; then
    echo "screenshot: the program does not honour NUMORIA_SCREENSHOT_RUN yet; screenshot-confirm.png shows the idle window" >&2
  fi
fi
