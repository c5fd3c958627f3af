#!/usr/bin/env bash
# Builds the program with Debian's build flags (hardening included) into
# build-package/ and makes its Debian packages:
#   build/numoria_<version>_<arch>.deb          the program, stripped
#   build/numoria-dbgsym_<version>_<arch>.deb   its debug symbols
# then checks the AppStream metadata with appstreamcli and both packages
# with lintian. lintian, appstream and dpkg-dev are installed here when
# missing (that needs root).
# Install the package with: apt-get install ./build/numoria_*_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

tools=(lintian appstream dpkg-dev)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "package: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

dir=build-package
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMORIA_SANITIZE=OFF -DNUMORIA_TESTS=OFF)
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$dir"
rm -f "$dir"/numoria*.deb "$dir"/numoria*.ddeb
(cd "$dir" && cpack -G DEB >/dev/null)

mkdir -p build
rm -f build/numoria_*.deb build/numoria-dbgsym_*.deb
mv "$dir"/numoria_*.deb build/
# CPack's debug package lists its files by their absolute build paths and
# has no documents. Made over as Debian's own are: an ordinary .deb whose
# documents are those of the package it serves, the debug file not
# executable, the checksums of what it holds.
repack_debug_symbols() {
  local ddeb=$1 deb=$2 tree
  tree=$(mktemp -d)
  dpkg-deb -R "$ddeb" "$tree"
  mkdir -p "$tree/usr/share/doc"
  ln -s numoria "$tree/usr/share/doc/numoria-dbgsym"
  find "$tree/usr/lib/debug" -type f -exec chmod 0644 {} +
  sed -i '/^Package-Type:/d' "$tree/DEBIAN/control"
  (cd "$tree" && find usr -type f | sort | xargs md5sum) >"$tree/DEBIAN/md5sums"
  dpkg-deb --root-owner-group -b "$tree" "$deb" >/dev/null
  rm -rf "$tree"
}
for ddeb in "$dir"/numoria-dbgsym_*.ddeb; do
  repack_debug_symbols "$ddeb" "build/$(basename "${ddeb%.ddeb}").deb"
done
ls build/numoria_*.deb build/numoria-dbgsym_*.deb

appstreamcli validate --pedantic --no-net packaging/io.github.numoria.numoria.metainfo.xml
# A debug package may hold debug files only, so its one remark is
# suppressed here: lintian, given the packages without their source, cannot
# see that numoria-dbgsym comes from the same build as numoria, whose
# documents its symbolic link names.
lintian --info --display-info --pedantic --display-experimental \
  --suppress-tags cannot-check-whether-usr-share-doc-symlink-points-to-foreign-package \
  build/numoria_*.deb build/numoria-dbgsym_*.deb
