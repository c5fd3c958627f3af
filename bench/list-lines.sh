#!/usr/bin/env bash
# The listing with each occurrence's lines against the counts alone:
# `numoria list` against `numoria list --count` on one tree, their output
# to a file and to a pipe, taking turns round by round; prints the median
# seconds of each and the ratio of the lines to the counts. With
# --callgrind, instead the instructions of one run of each (valgrind), on
# the tree's first folder only.
#
# usage: bench/list-lines.sh [--tree default|dense] [--rounds N] [--callgrind] [WORKDIR]
#                            (default /tmp/numoria-list-lines)
#   default  make-corpus's own tree: 20,000 files of 8 KiB, about one
#            occurrence per KiB
#   dense    5,000 files of 8 KiB with 12 occurrences per KiB: most lines change
# NUMORIA=path measures that build of the program instead of build/numoria.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree_name=default rounds=5 callgrind=
while [ $# -gt 0 ]; do
  case $1 in
    --tree) tree_name=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --callgrind) callgrind=1; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "list-lines: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
work=${1:-/tmp/numoria-list-lines}
program=${NUMORIA:-$root/build/numoria}
# shellcheck source=bench/lib/common.sh
source "$root/bench/lib/common.sh"
case $tree_name in
  default) corpus_args=() ;;
  dense) corpus_args=(--files 5000 --density 12) ;;
  *) echo "list-lines: --tree takes default or dense" >&2; exit 2 ;;
esac
tree=$work/$tree_name
tree_once "$tree" "${corpus_args[@]}"
words=(www.example-a.co.jp www.example-b.co.jp)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

if [ -n "$callgrind" ]; then
  first=$(find -H "$tree" -mindepth 1 -maxdepth 1 -type d | sort | head -n 1)
  declare -A instructions
  for form in --count --color=never; do
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" list -s "$form" "${words[@]}" "$first" '*.txt' \
      2>&1 >/dev/null | awk '/Collected/ { print $4 }' | tr -d , >"$work/instructions"
    instructions[$form]=$(cat "$work/instructions")
  done
  printf '%-16s %14s %8s\n' form instructions ratio
  for form in --count --color=never; do
    printf '%-16s %14s %8s\n' "$form" "${instructions[$form]}" "$(ratio "${instructions[$form]}" "${instructions[--count]}")"
  done
  exit 0
fi

# One run's seconds; the output goes to a file or through a pipe to cat.
seconds_of() {
  local form=$1 to=$2 start=$EPOCHREALTIME
  if [ "$to" = file ]; then
    "$program" list -s "$form" "${words[@]}" "$tree" '*.txt' >"$work/out" 2>/dev/null || true
  else
    "$program" list -s "$form" "${words[@]}" "$tree" '*.txt' 2>/dev/null | cat >/dev/null || true
  fi
  awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", e - s }'
}

declare -A times
for to in file pipe; do
  seconds_of --count "$to" >/dev/null  # warm the cache
  for round in $(seq "$rounds"); do
    # Taking turns, each form first every other round.
    if (( round % 2 )); then order=(--count --color=never); else order=(--color=never --count); fi
    for form in "${order[@]}"; do times[$form $to]+=" $(seconds_of "$form" "$to")"; done
  done
done
rm -f "$work/out"
printf '%-6s %-16s %10s %8s\n' output form seconds ratio
for to in file pipe; do
  # shellcheck disable=SC2086
  base=$(median ${times[--count $to]})
  for form in --count --color=never; do
    # shellcheck disable=SC2086
    m=$(median ${times[$form $to]})
    printf '%-6s %-16s %10s %8s\n' "$to" "$form" "$m" "$(ratio "$m" "$base")"
  done
done
