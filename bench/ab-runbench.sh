#!/usr/bin/env bash
# Times the whole run of two builds of the program in turn, offscreen, on
# fresh copies of one tree: a before-and-after comparison of a change.
#
# usage: bench/ab-runbench.sh OLD_RUNBENCH NEW_RUNBENCH TREE [ROUNDS]
#   OLD_RUNBENCH, NEW_RUNBENCH: build/bench/numoria_runbench of each build
#   TREE: a tree made by make-corpus (its *.txt files are searched)
# Prints each round's seconds and the medians; each run has a fresh undo
# record of its own.
set -euo pipefail
old=$1 new=$2 tree=$3 rounds=${4:-5}
work=$(mktemp -d /tmp/numoria-ab.XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
one() {
  rm -rf "$work/copy" "$work/state"
  cp -a "$tree" "$work/copy"
  sync
  local start end
  start=$(date +%s.%N)
  XDG_STATE_HOME="$work/state" "$1" "$work/copy/" '*.txt' www.example-a.co.jp www.example-b.co.jp >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
: >"$work/old" && : >"$work/new"
for r in $(seq 1 "$rounds"); do
  o=$(one "$old") && echo "$o" >>"$work/old"
  n=$(one "$new") && echo "$n" >>"$work/new"
  echo "round $r: before $o s, after $n s"
done
echo "median: before $(median <"$work/old") s, after $(median <"$work/new") s"
