#!/usr/bin/env bash
# Builds the program and makes its Debian package, build/numoria_*.deb.
# Install it with: apt-get install ./build/numoria_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
cd build
cpack -G DEB
