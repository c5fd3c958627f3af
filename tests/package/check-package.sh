#!/usr/bin/env bash
# Checks the Debian packages that scripts/package.sh made, by hand (not part
# of the test suite: it needs the package built first, and lintian):
#   tests/package/check-package.sh [build/numoria_*.deb]
# What a Debian maintainer would look for: the program and its side
# documents in /usr/lib/numoria with a link on the path, the program and
# its window module stripped, their debug files in numoria-dbgsym under
# their build ids, the copyright in the machine-readable form (Expat), the
# changelog, a long description, the icons at their sizes named after the
# AppStream id, the AppStream metadata valid, the manual pages in English
# and Japanese; and lintian with nothing left to say.
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=${1:-$(ls build/numoria_*_*.deb | grep -v dbgsym | head -1)}
dbgsym=$(dirname "$deb")/$(basename "$deb" | sed 's/^numoria_/numoria-dbgsym_/')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$work/main"
dpkg-deb -x "$dbgsym" "$work/dbg"
dpkg-deb -f "$deb" Description | sed -n '2,$p' | grep -q . || fail "no long description"

[ -x "$work/main/usr/lib/numoria/numoria" ] || fail "no program in /usr/lib/numoria"
[ "$(readlink -f "$work/main/usr/bin/numoria")" = "$(readlink -f "$work/main/usr/lib/numoria/numoria")" ] ||
  fail "/usr/bin/numoria does not lead to /usr/lib/numoria/numoria"
for side in HTU DOC CM; do
  [ -f "$work/main/usr/lib/numoria/numoria.$side" ] || fail "no numoria.$side beside the program"
done
for binary in "$work"/main/usr/lib/numoria/numoria "$work"/main/usr/lib/numoria/libnumoria-window.so; do
  readelf -S "$binary" | grep -q '\.debug_info' && fail "$(basename "$binary") is not stripped"
  id=$(readelf -n "$binary" | awk '/Build ID/ { print $3 }')
  [ -f "$work/dbg/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || fail "no debug file for build id $id"
  dpkg-deb -f "$dbgsym" Build-Ids | tr ' ' '\n' | grep -qx "$id" || fail "numoria-dbgsym does not name build id $id"
done

doc=$work/main/usr/share/doc/numoria
head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not machine-readable"
zcat "$doc/changelog.gz" | head -1 | grep -q "^numoria ($(dpkg-deb -f "$deb" Version))" ||
  fail "changelog.gz does not start with this version"
grep -q '^License: Expat' "$doc/copyright" || fail "copyright names no Expat licence"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "the package is not in section utils"

for size in 16 24 32 48 64 128 256; do
  png=$work/main/usr/share/icons/hicolor/${size}x${size}/apps/io.github.numoria.numoria.png
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "icon $png is not ${size}x${size}"
done
grep -q '<svg' "$work/main/usr/share/icons/hicolor/scalable/apps/io.github.numoria.numoria.svg" || fail "no scalable icon"

id=io.github.numoria.numoria
appstreamcli validate --pedantic --no-net "$work/main/usr/share/metainfo/$id.metainfo.xml" >/dev/null || fail "AppStream metadata"
grep -qx "Icon=$id" "$work/main/usr/share/applications/$id.desktop" || fail "the desktop entry names no icon $id"
for page in man/man1 man/ja/man1; do
  zcat "$work/main/usr/share/$page/numoria.1.gz" | grep -q '^\.TH NUMORIA 1' || fail "no manual page in $page"
done
[ -f "$work/main/usr/share/bash-completion/completions/numoria" ] || fail "no bash completion"
[ -f "$work/main/usr/share/zsh/vendor-completions/_numoria" ] || fail "no zsh completion"

out=$(lintian --info --pedantic --display-experimental \
  --suppress-tags cannot-check-whether-usr-share-doc-symlink-points-to-foreign-package "$deb" "$dbgsym" 2>/dev/null)
[ -z "$out" ] || fail "lintian says: $out"
echo "ok: $deb and its debug symbols are as a Debian maintainer would upload them"
