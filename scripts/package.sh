#!/usr/bin/env bash
# Builds the Debian packages from the source package in debian/ with
# dpkg-buildpackage (debhelper, CMake and Ninja; the tests run offscreen
# unless DEB_BUILD_OPTIONS has nocheck):
#   build/numoria_<version>_<arch>.deb          the program, stripped
#   build/numoria-dbgsym_<version>_<arch>.deb   its debug symbols
# The build works on a copy of the tree in build-package/numoria-<version>/,
# so neither the tree nor its parent folder gets a build product; the
# source package (.dsc and .tar.xz) and the .changes stay in build-package/.
# Then appstreamcli checks the AppStream metadata, and lintian --pedantic
# the source and the binary packages: any tag it shows fails the script
# (debian/numoria.lintian-overrides and debian/source/lintian-overrides give
# each accepted one its reason).
# The packaging tools and the build dependencies are installed when missing
# (that needs root).
# Install the package with: apt-get install ./build/numoria_*_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "package: $1 (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
}

tools=(debhelper devscripts lintian appstream dpkg-dev)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root "missing packages: ${missing[*]}"
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! dpkg-checkbuilddeps 2>/dev/null; then
  as_root "$(dpkg-checkbuilddeps 2>&1 || true)"
  apt-get update -qq
  apt-get build-dep -y -qq --no-install-recommends ./
fi

appstreamcli validate --pedantic --no-net packaging/io.github.numoria.numoria.metainfo.xml

version=$(dpkg-parsechangelog -S Version)
out=build-package
src=$out/numoria-$version
rm -rf "$out"
mkdir -p "$src"
# The tree as it is, edits not yet committed included, without the build
# folders and whatever else git ignores.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$src"
else
  tar --exclude-vcs --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$src"
fi

# The compiler cache, where there is one; debhelper gives the build a home
# of its own, so the cache is named.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
  CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
  export CCACHE_DIR
fi

(cd "$out" && dpkg-source -b "numoria-$version" >/dev/null)
(cd "$src" && dpkg-buildpackage -us -uc -b)

mkdir -p build
rm -f build/numoria_*.deb build/numoria-dbgsym_*.deb
cp "$out"/numoria_*.deb "$out"/numoria-dbgsym_*.deb build/
ls build/numoria_*.deb build/numoria-dbgsym_*.deb

lintian --pedantic --display-experimental --info --display-info \
  --fail-on error,warning,info,pedantic,experimental \
  "$out"/numoria_"$version".dsc "$out"/numoria_"$version"_*.changes
