#!/usr/bin/env bash
# The manual pages format without a single troff warning, as man formats
# them for a terminal (UTF-8, all warnings on).
#
# usage: troff-warnings.sh PAGE...     (exit 77: groff is not installed)
set -u
command -v groff >/dev/null || exit 77
status=0
for page in "$@"; do
  warnings=$(groff -ww -z -man -Tutf8 -Kutf8 "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
exit $status
