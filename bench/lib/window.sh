# shellcheck shell=bash disable=SC2154,SC2034
# The program on an X server of its own, driven with xdotool like a person.
# Sourced by run-bench.sh; needs $exe, $helpers, $work, $wildcard, $typed,
# $replace, $regex.

xvfb_pid=
app_pid=

# Starts Xvfb on a display number it picks itself (-displayfd), so no other
# X server is disturbed, and points DISPLAY at it.
start_xvfb() {
  local fd_file="$work/xvfb.display" display=
  : >"$fd_file"
  exec 3>"$fd_file"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 1 100); do
    display=$(tr -d '[:space:]' <"$fd_file")
    [ -n "$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$display" ]; then
    echo "run-bench: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  # An undo record of the benchmark's own, filled round by round as a
  # user's would be: once full, every run drops the oldest ones it pushes out.
  export DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/xdg-runtime" XDG_STATE_HOME="$work/state"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  rm -rf "$XDG_STATE_HOME"
  unset WAYLAND_DISPLAY
}

stop_app() {
  [ -n "$app_pid" ] || return 0
  for _ in $(seq 1 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  stop_app
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$copy"
}

peak_kib_of() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# Fills the scope and the two strings, unticks confirmation and opens the
# File menu, all by keyboard, starting from the focus the window starts with.
fill_in_window() {
  local id=$1 dir=$2
  xdotool windowfocus --sync "$id"
  xdotool key --delay 40 Tab ctrl+a
  xdotool type --delay 4 "$dir/"
  xdotool key --delay 40 Tab ctrl+a
  xdotool type --delay 4 "$wildcard"
  xdotool key --delay 40 Tab Tab ctrl+a
  xdotool type --delay 4 "$typed"
  xdotool key --delay 40 Tab ctrl+a
  xdotool type --delay 4 "$replace"
  xdotool key --delay 40 Tab space
  sleep 0.3
  if [ -n "$regex" ]; then
    xdotool key alt+o
    wait_for_windows 2
    xdotool key r  # 正規表現を使う(&R)
    sleep 0.2
  fi
  xdotool key alt+f
  wait_for_windows 2  # the window and its open menu
  sleep 0.1
}

# Waits up to 10 s until the program shows COUNT windows.
wait_for_windows() {
  for _ in $(seq 1 200); do
    [ "$(xdotool search --onlyvisible --pid "$app_pid" | wc -l)" -ge "$1" ] && return 0
    sleep 0.05
  done
  echo "run-bench: the program did not open its menu" >&2
  exit 1
}

# One whole run over DIR through a freshly started window. Sets run_seconds
# (from the Execute key to the end of the processor use), run_peak_kib and
# run_idle_kib (the peak before the run), and adds the latter to
# idle_peaks. The window stays open, so that the files can be checked
# before the program could finish anything it left undone (it ends only
# after a run): close_numoria closes it.
numoria_run() {
  local dir=$1 id start end
  "$exe" >"$work/app.log" 2>&1 &
  app_pid=$!
  id=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app_pid" | head -n 1) || true
  if [ -z "$id" ]; then
    echo "run-bench: numoria showed no window:" >&2
    cat "$work/app.log" >&2
    exit 1
  fi
  sleep 0.3  # first paint
  fill_in_window "$id" "$dir"
  run_idle_kib=$(peak_kib_of "$app_pid")
  idle_peaks+=" $run_idle_kib"
  start=$EPOCHREALTIME
  xdotool key r
  read -r end run_peak_kib < <("$helpers/numoria_idlewatch" "$app_pid" 300)
  run_seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }')
}

close_numoria() {
  [ -n "$app_pid" ] || return 0
  xdotool key alt+x
  stop_app
}
