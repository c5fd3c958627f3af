#!/bin/sh
# Places the three side documents beside the executable.
#
# Usage: scripts/place-docs.sh SRC_DIR DEST_DIR
#
# Reads SRC_DIR/numoria.HTU, numoria.DOC and numoria.CM (kept as UTF-8) and
# writes them to DEST_DIR under the same names. When the code page in force
# is 932 they are converted to it (iconv -f UTF-8 -t CP932); otherwise they
# are copied unchanged. The code page is decided as the program decides it:
# the first non-empty of LC_ALL, LC_CTYPE and LANG gives the locale; its
# codeset, the text between "." and "@", selects 932 when it is SJIS,
# Shift_JIS, CP932 or windows-31j, in any case and with or without "-"/"_".
# Anything else, or no locale at all, means UTF-8.
#
# A destination file is written only when its content would change, so a
# rebuild leaves the files (and their time stamps) alone.
#
# Plain POSIX sh: bash would warn about a locale that is not installed
# (a Shift-JIS one, typically) every time it starts.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 SRC_DIR DEST_DIR" >&2
  exit 2
fi
src=$1
dest=$2

locale_name=${LC_ALL:-}
[ -n "$locale_name" ] || locale_name=${LC_CTYPE:-}
[ -n "$locale_name" ] || locale_name=${LANG:-}

codeset=
case $locale_name in
  *.*)
    codeset=${locale_name#*.}
    codeset=${codeset%%@*}
    ;;
esac
normalised=$(printf '%s' "$codeset" | tr 'A-Z' 'a-z' | tr -d '_-')
case $normalised in
  sjis | shiftjis | cp932 | windows31j) code_page=932 ;;
  *) code_page=utf8 ;;
esac

mkdir -p "$dest"
tmp=$(mktemp "${TMPDIR:-/tmp}/place-docs.XXXXXX")
trap 'rm -f "$tmp"' EXIT

for ext in HTU DOC CM; do
  from="$src/numoria.$ext"
  to="$dest/numoria.$ext"
  if [ "$code_page" = 932 ]; then
    iconv -f UTF-8 -t CP932 "$from" >"$tmp"
  else
    cat "$from" >"$tmp"
  fi
  if [ -f "$to" ] && cmp -s "$tmp" "$to"; then
    continue
  fi
  cp "$tmp" "$to"
  chmod 644 "$to"
  echo "place-docs: $to ($code_page)"
done
