# Shared by the end-to-end scripts: a scratch folder, a virtual X display of
# 1024 x 768, the program started in the scratch folder, and its windows by
# title. Source it after setting exe; exits 77 when the X tools are missing.
#
# When a script fails, what the program said (app.log), how it ended, and a
# backtrace from its core when it died of a signal, are printed and kept
# below the build's Testing folder before the scratch folder goes.
for tool in Xvfb xdotool xdpyinfo; do command -v "$tool" >/dev/null || exit 77; done

# The windows are looked for by their Japanese titles: the program speaks
# Japanese under C, whatever the machine's locale (a script that wants
# another locale sets it when it starts the program).
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE

work=$(mktemp -d /tmp/numoria-e2e.XXXXXX)
xvfb= app= program=
kept="$(cd "$(dirname "$exe")" && pwd)/Testing/e2e"
ulimit -c unlimited 2>/dev/null || true

# The program's end, its log and its backtrace, as one text.
failure_report() {
  echo "== $(basename "$0") failed at $(date -u +%FT%TZ)"
  echo "$ending"
  echo "== app.log"
  cat "$work/app.log" 2>/dev/null
  echo "== Xvfb (display ${DISPLAY:-none})"
  cat "$work/xvfb.log" 2>/dev/null
  if kill -0 "$xvfb" 2>/dev/null; then echo "still running"; else echo "ended"; fi
  ls -la /tmp/.X11-unix/ 2>&1
  local core
  for core in "$work"/core*; do
    [ -f "$core" ] || continue
    echo "== backtrace ($(basename "$core"))"
    if command -v gdb >/dev/null; then
      gdb -batch -nx -ex 'thread apply all bt' "$program" "$core" 2>&1 | grep -v '^\[New LWP'
    fi
    mkdir -p "$kept" && cp "$core" "$kept/$(basename "$0" .sh).$$.$(basename "$core")"
  done
}

cleanup() {
  local status=$? ending="the program is still running"
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    if [ -n "$app" ] && ! kill -0 "$app" 2>/dev/null; then
      wait "$app" 2>/dev/null
      local code=$?
      ending="the program ended with $code"
      [ "$code" -gt 128 ] && ending="the program died of signal $((code - 128))"
    fi
    mkdir -p "$kept"
    failure_report 2>&1 | tee "$kept/$(basename "$0" .sh).$$.log" >&2
  fi
  [ -n "$app" ] && kill "$app" 2>/dev/null
  # A server still ending would remove the socket of the next one to take
  # its display number: wait until it has gone.
  [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a free display and waits until it is ready for clients (it
# writes the display's number then; a busy machine may take a while). Two
# servers started at once can both pick the same number, and one of them
# then ends: that one is started again.
start_xvfb() {
  : >"$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 1 600); do
    grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break
    kill -0 "$xvfb" 2>/dev/null || return 1
    sleep 0.1
  done
  grep -q '^[0-9][0-9]*$' "$work/display" || fail "Xvfb was not ready within 60 s"
  xdpyinfo -display ":$(tr -d '[:space:]' <"$work/display")" >/dev/null 2>&1 && kill -0 "$xvfb" 2>/dev/null
}
# An X server of the test's own, its number in DISPLAY.
fresh_display() {
  local attempt
  for attempt in 1 2 3 4 5; do
    start_xvfb && break
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    [ "$attempt" = 5 ] && fail "Xvfb ended before it was ready, five times"
  done
  export DISPLAY=":$(tr -d '[:space:]' <"$work/display")" QT_QPA_PLATFORM=xcb
}
fresh_display
unset WAYLAND_DISPLAY

# Starts the program in the scratch folder (where a core would go), its
# output into app.log: start_program PATH [ARGUMENT...]. Sets app. Returns
# once the program has a window or has ended. A server just started on a
# number that another one let go of has been seen to refuse the program's
# connection although it had answered xdpyinfo: then the server and the
# program start again, twice at most.
start_program() {
  program=$1
  local attempt
  for attempt in 1 2 3; do
    (cd "$work" && exec "$@") >"$work/app.log" 2>&1 &
    app=$!
    for _ in $(seq 1 400); do
      [ -n "$(xdotool search --class numoria 2>/dev/null)" ] && return 0
      kill -0 "$app" 2>/dev/null || break
      sleep 0.05
    done
    kill -0 "$app" 2>/dev/null && return 0
    grep -q 'could not connect to display' "$work/app.log" || return 0
    echo "the display refused the program (attempt $attempt); starting both again" >&2
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    fresh_display
  done
}

# The titles of the program's visible windows, one a line: "id title".
titles() {
  for id in $(xdotool search --onlyvisible --class numoria 2>/dev/null); do
    echo "$id $(xdotool getwindowname "$id")"
  done
}

# Waits up to 20 s for a window titled exactly $1; prints its id.
window_titled() {
  local id
  for _ in $(seq 1 100); do
    id=$(titles | awk -v want="$1" '{ id = $1; sub(/^[0-9]+ /, ""); if ($0 == want) { print id; exit } }')
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$app" 2>/dev/null || { echo "the program ended before a window titled '$1'" >&2; return 1; }
    sleep 0.2
  done
  echo "no window titled '$1'; the titles are:" >&2
  titles >&2
  return 1
}

# The colour of one pixel of window $1 at client x $2, y $3, as #RRGGBB.
pixel() {
  import -window "$1" png:- 2>/dev/null | convert - -crop "1x1+$2+$3" txt:- 2>/dev/null |
    grep -o '#[0-9A-Fa-f]\{6\}' | head -1
}

# Waits up to 30 s until the pixel of window $1 at x $2, y $3 is (with
# "is") or is not (with "not") the colour $5: pixel_becomes ID X Y is|not COLOUR.
pixel_becomes() {
  local now
  for _ in $(seq 1 300); do
    now=$(pixel "$1" "$2" "$3")
    if [ "$4" = is ] && [ "$now" = "$5" ]; then return 0; fi
    if [ "$4" = not ] && [ -n "$now" ] && [ "$now" != "$5" ]; then return 0; fi
    kill -0 "$app" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
