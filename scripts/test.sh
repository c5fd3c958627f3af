#!/usr/bin/env bash
# Sets up, builds and runs every test (offscreen: no display needed).
# With --sanitize, the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-sanitize/.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
build=()
if [ "${1:-}" = --sanitize ]; then
  shift
  dir=build-sanitize
  build=(--sanitize)
  # Qt keeps some allocations for the life of the process: leaks are not
  # what this build looks for.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
scripts/setup.sh
scripts/build.sh "${build[@]}"
cd "$dir"
# The tests expect the Japanese texts, which the program shows under C,
# whatever this machine's locale (ctest pins it for each test as well).
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@"
