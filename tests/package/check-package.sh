#!/usr/bin/env bash
# Checks the Debian packages that scripts/package.sh made, by hand (not part
# of the test suite: it needs the package built first, and lintian):
#   tests/package/check-package.sh [build/numoria_*.deb]
# What a Debian maintainer would look for: the binary stripped, its debug
# file in numoria-dbgsym under the binary's build id, the copyright in the
# machine-readable form, changelog.Debian.gz, a long description, the icons
# at their sizes, the AppStream metadata valid, the manual pages in English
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

binary=$work/main/usr/lib/numoria/numoria
readelf -S "$binary" | grep -q '\.debug_info' && fail "the binary is not stripped"
id=$(readelf -n "$binary" | awk '/Build ID/ { print $3 }')
[ -f "$work/dbg/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || fail "no debug file for build id $id"
[ "$(dpkg-deb -f "$dbgsym" Build-Ids)" = "$id" ] || fail "numoria-dbgsym names another build id"

doc=$work/main/usr/share/doc/numoria
head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not machine-readable"
zcat "$doc/changelog.Debian.gz" | head -1 | grep -q "^numoria ($(dpkg-deb -f "$deb" Version))" ||
  fail "changelog.Debian.gz does not start with this version"

for size in 16 24 32 48 64 128 256; do
  png=$work/main/usr/share/icons/hicolor/${size}x${size}/apps/numoria.png
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "icon $png is not ${size}x${size}"
done
grep -q '<svg' "$work/main/usr/share/icons/hicolor/scalable/apps/numoria.svg" || fail "no scalable icon"

appstreamcli validate --no-net "$work"/main/usr/share/metainfo/*.metainfo.xml >/dev/null || fail "AppStream metadata"
for page in man/man1 man/ja/man1; do
  zcat "$work/main/usr/share/$page/numoria.1.gz" | grep -q '^\.TH NUMORIA 1' || fail "no manual page in $page"
done
[ -f "$work/main/usr/share/bash-completion/completions/numoria" ] || fail "no bash completion"
[ -f "$work/main/usr/share/zsh/vendor-completions/_numoria" ] || fail "no zsh completion"

out=$(lintian --info --pedantic --display-experimental \
  --suppress-tags cannot-check-whether-usr-share-doc-symlink-points-to-foreign-package "$deb" "$dbgsym" 2>/dev/null)
[ -z "$out" ] || fail "lintian says: $out"
echo "ok: $deb and its debug symbols are as a Debian maintainer would upload them"
