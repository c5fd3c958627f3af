# Shared by the end-to-end scripts: a scratch folder, a virtual X display of
# 1024 x 768, and the program's windows by title. Source it after setting
# exe; exits 77 when the X tools are missing.
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || exit 77; done

work=$(mktemp -d /tmp/numoria-e2e.XXXXXX)
xvfb= app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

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
    sleep 0.2
  done
  echo "no window titled '$1'; the titles are:" >&2
  titles >&2
  return 1
}
