#!/usr/bin/env bash
# A run with the undo record full against the same run with it empty,
# through the terminal (numoria replace -s): the record full is ten earlier
# runs of the tree (as many as fit in the record, the rest dropped into its
# trash), the record empty is a state folder removed before every run. The
# two take turns round by round on one copy of the tree, each run replacing
# back what the one before it replaced. Prints the median seconds and
# processor seconds (user + system) of each and the ratio full / empty,
# then what the full record's trash still holds: the program stops its
# sweeper when it ends, so what a run had no time to remove waits there.
#
# usage: bench/record-full.sh [--files N] [--rounds N] [WORKDIR]   (default /tmp/numoria-record-full)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=20000 rounds=5
while [ $# -gt 0 ]; do
  case $1 in
    --files) files=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "record-full: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
work=${1:-/tmp/numoria-record-full}
program=$root/build/numoria
# shellcheck source=bench/lib/common.sh
source "$root/bench/lib/common.sh"
corpus=$work/corpus-$files
tree_once "$corpus" --files "$files"
tree=$work/tree
rm -rf "$tree" "$work/state-full" "$work/state-empty"
mkdir -p "$tree"
cp -a "$corpus/." "$tree/"

words=(www.example-a.co.jp www.example-b.co.jp)
turn=0
# One run in state folder STATE, replacing back what the last one
# replaced; sets run_wall and run_cpu (user + system seconds).
run_in() {
  local state=$1 from=${words[turn % 2]} to=${words[(turn + 1) % 2]}
  turn=$((turn + 1))
  XDG_STATE_HOME=$state /usr/bin/time -f '%e %U %S' -o "$work/time" \
    "$program" replace -s "$from" "$to" "$tree" '*.txt' >"$work/summary"
  # Every run rewrites the files: a run that found nothing measures nothing.
  if grep -q '書換えファイル数　＝ 0$' "$work/summary"; then
    echo "record-full: a run rewrote no file" >&2
    exit 1
  fi
  read -r run_wall run_cpu < <(awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$work/time")
}

for i in $(seq 10); do
  echo "filling the record: run $i of 10" >&2
  run_in "$work/state-full"
done

declare -A wall cpu
for round in $(seq "$rounds"); do
  echo "round $round of $rounds" >&2
  if (( round % 2 )); then order=(full empty); else order=(empty full); fi
  for state in "${order[@]}"; do
    [ "$state" = empty ] && rm -rf "$work/state-empty"
    run_in "$work/state-$state"
    wall[$state]+=" $run_wall" cpu[$state]+=" $run_cpu"
  done
done

printf '%-8s %10s %14s\n' record seconds 'cpu seconds'
for state in empty full; do
  # shellcheck disable=SC2086
  printf '%-8s %10s %14s\n' "$state" "$(median ${wall[$state]})" "$(median ${cpu[$state]})"
done
# shellcheck disable=SC2086
awk -v a="$(median ${wall[full]})" -v b="$(median ${wall[empty]})" -v c="$(median ${cpu[full]})" \
  -v d="$(median ${cpu[empty]})" 'BEGIN { printf "%-8s %10.2f %14.2f\n", "ratio", a / b, c / d }'
trash=$work/state-full/numoria/trash
printf 'left in the full record'"'"'s trash: %s runs, %s files, %s MiB\n' \
  "$(find "$trash" -mindepth 1 -maxdepth 1 | wc -l)" "$(find "$trash" -type f | wc -l)" \
  "$(du -sm "$trash" | cut -f1)"
