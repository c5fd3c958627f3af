#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info), or with
# --sanitize into build-sanitize/ (AddressSanitizer and UndefinedBehaviorSanitizer).
# With NUMORIA_WERROR set (as CI sets it), a warning fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMORIA_SANITIZE=OFF)
if [ "${1:-}" = --sanitize ]; then
  dir=build-sanitize
  options=(-DCMAKE_BUILD_TYPE=Debug -DNUMORIA_SANITIZE=ON)
fi
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# CI builds with every warning an error: the code builds without one.
if [ -n "${NUMORIA_WERROR:-}" ]; then
  options+=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
else
  options+=(-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF)
fi
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$dir"
