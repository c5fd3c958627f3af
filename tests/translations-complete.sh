#!/usr/bin/env bash
# Runs lupdate over the sources into a copy of a .ts file and fails when
# any entry is unfinished (a text without its translation), vanished or
# obsolete (a translation whose text the code no longer has).
# Usage: translations-complete.sh LUPDATE TS-FILE [LUPDATE OPTIONS] -- FOLDER...
set -euo pipefail
lupdate=$1 ts=$2
shift 2
options=()
while [ "$1" != -- ]; do options+=("$1"); shift; done
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$ts" "$work/copy.ts"
# lupdate's parser notes the out-of-line members of classes it has not
# seen; they say nothing about the texts.
"$lupdate" -silent "${options[@]}" "$@" -ts "$work/copy.ts" 2>"$work/notes"
grep -v 'Ignoring definition of undeclared qualified class' "$work/notes" >&2 || true
if grep -n -B3 -E 'type="(unfinished|vanished|obsolete)"' "$work/copy.ts"; then
  echo "translations-complete: $(grep -c -E 'type="(unfinished|vanished|obsolete)"' "$work/copy.ts") entries of $(basename "$ts") are not up to date (cmake --build build --target update_translations, then translate them)" >&2
  exit 1
fi
if ! grep -q '<translation>' "$work/copy.ts"; then
  echo "translations-complete: no translation at all in $(basename "$ts")" >&2
  exit 1
fi
