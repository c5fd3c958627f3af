#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
numoria needs a display, and none is set (DISPLAY and WAYLAND_DISPLAY are empty).
Give it one, for example:
  - on a desktop session: run this script from a terminal of that session;
  - on a machine without a screen: xvfb-run -s "-screen 0 1024x768x24" scripts/start.sh
    (then look at it with scripts/screenshot.sh, or via a VNC server on that display).
MSG
  exit 2
fi
exec build/numoria "$@"
