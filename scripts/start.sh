#!/usr/bin/env bash
# Sets up (when something is missing), builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
numoria is a desktop program: it needs a desktop session to show its window,
and this terminal has none (DISPLAY and WAYLAND_DISPLAY are empty).
Run scripts/start.sh from a terminal of your desktop session.

To try it without a desktop, scripts/screenshot.sh starts it on a virtual
display, drives it into a confirmation wait and writes two pictures of it:
  scripts/screenshot.sh /tmp/numoria-shots   # then look at /tmp/numoria-shots/*.png
MSG
  exit 1
fi
exec build/numoria "$@"
