#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info), or with
# --sanitize into build-sanitize/ (AddressSanitizer and UndefinedBehaviorSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMORIA_SANITIZE=OFF)
if [ "${1:-}" = --sanitize ]; then
  dir=build-sanitize
  options=(-DCMAKE_BUILD_TYPE=Debug -DNUMORIA_SANITIZE=ON)
fi
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$dir"
