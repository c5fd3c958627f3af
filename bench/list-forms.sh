#!/usr/bin/env bash
# Measures `numoria list` in its three forms on one tree: the counts alone
# (--count), the lines before and after (the default) and the diff
# (--diff), each the median of N rounds from a warm cache, and the ratio
# of each to the counts alone.
#
# usage: bench/list-forms.sh [--files N] [--rounds N] [WORKDIR]   (default /tmp/numoria-list-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=20000 rounds=5
while [ $# -gt 0 ]; do
  case $1 in
    --files) files=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) break ;;
  esac
done
work=${1:-/tmp/numoria-list-bench}
program=$root/build/numoria
# shellcheck source=bench/lib/common.sh
source "$root/bench/lib/common.sh"
tree=$work/tree-$files
tree_once "$tree" --files "$files"


seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$program" list -s "$@" www.example-a.co.jp www.example-b.co.jp "$tree" '*.txt' >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }' 
}

declare -A figure
for form in --count --color=never --diff; do
  seconds_of "$form" >/dev/null  # warm the cache
  times=()
  for _ in $(seq "$rounds"); do times+=("$(seconds_of "$form")"); done
  figure[$form]=$(median "${times[@]}")
done
printf '%-16s %10s %8s\n' form seconds ratio
for form in --count --color=never --diff; do
  printf '%-16s %10s %8.2f\n' "$form" "${figure[$form]}" "$(awk -v a="${figure[$form]}" -v b="${figure[--count]}" 'BEGIN { print a / b }')"
done
