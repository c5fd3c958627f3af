#!/usr/bin/env bash
# Times a whole replacement run (confirmation off, through the real window,
# offscreen) against sed -i, perl -pi and sd -s on fresh copies of the same
# corpus, each as a ratio to the I/O floor (every file read and written back
# unchanged); then the run on one large file of 25, 50 and 100 MiB.
#
# usage: bench/run-bench.sh [WORKDIR]     (default /tmp/numoria-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/numoria-bench}
search='www.example-a.co.jp'
replace='www.example-b.co.jp'
search_re='www\.example-a\.co\.jp'

"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
runbench="$root/build/bench/numoria_runbench"
make_corpus="$root/../shared/bench/make-corpus"
[ -f "$make_corpus" ] || make_corpus=/work/shared/bench/make-corpus
export QT_QPA_PLATFORM=offscreen

mkdir -p "$work"
if [ ! -f "$work/corpus/MANIFEST" ]; then
  echo "making the corpus (20,000 files) in $work/corpus"
  rm -rf "$work/corpus"
  python3 "$make_corpus" "$work/corpus" >/dev/null
fi

fresh() { rm -rf "$work/copy"; cp -a "$work/corpus" "$work/copy"; sync; }
seconds() { local s=$(date +%s.%N); "$@" >/dev/null 2>&1; local e=$(date +%s.%N); echo "$e - $s" | bc -l; }
txt_files() { find "$work/copy" -type f -name '*.txt' -print0; }

declare -A best
measure() {  # name command...: best of three on fresh copies
  local name=$1; shift
  local t b=""
  for _ in 1 2 3; do
    fresh
    t=$(seconds "$@")
    if [ -z "$b" ] || (( $(echo "$t < $b" | bc -l) )); then b=$t; fi
  done
  best[$name]=$b
  if [ "$name" != floor ] && grep -rqF --include='*.txt' "$search" "$work/copy"; then
    echo "warning: $name left occurrences behind" >&2
  fi
}

measure floor   "$runbench" --floor "$work/copy/" '*.txt'
measure numoria "$runbench" "$work/copy/" '*.txt' "$search" "$replace"
measure sed     bash -c "$(declare -f txt_files); work='$work'; txt_files | xargs -0 sed -i 's/$search_re/$replace/g'"
measure perl    bash -c "$(declare -f txt_files); work='$work'; txt_files | xargs -0 perl -pi -e 's/$search_re/$replace/g'"
measure sd      bash -c "$(declare -f txt_files); work='$work'; txt_files | xargs -0 sd -s '$search' '$replace'"
rm -rf "$work/copy"

echo
echo "corpus: $(grep -c . "$work/corpus/MANIFEST") files, $(du -sm "$work/corpus" | cut -f1) MB; best of 3"
printf '%-8s %8s %8s\n' tool seconds 'x floor'
for name in floor numoria sed perl sd; do
  printf '%-8s %8.3f %8.2f\n' "$name" "${best[$name]}" "$(echo "${best[$name]} / ${best[floor]}" | bc -l)"
done

echo
echo "one large file (density 1 occurrence per KiB)"
printf '%-6s %8s %10s %12s %14s\n' MiB seconds 's/MiB' replaces 'peak RSS MiB'
for mb in 25 50 100; do
  dir="$work/big$mb"
  [ -f "$dir/big.txt.orig" ] || {
    rm -rf "$dir"
    python3 "$make_corpus" "$dir" --files 0 --big "$mb" >/dev/null
    cp "$dir/big.txt" "$dir/big.txt.orig"
  }
  cp "$dir/big.txt.orig" "$dir/big.txt"
  out=$("$runbench" "$dir/" 'big.txt' "$search" "$replace" 2>/dev/null)
  secs=$(sed -n 's/^run: \([0-9.]*\) s.*/\1/p' <<<"$out")
  reps=$(sed -n 's/.*replaces \([0-9]*\).*/\1/p' <<<"$out")
  rss=$(sed -n 's/.*peak RSS \([0-9]*\) KiB.*/\1/p' <<<"$out")
  printf '%-6s %8.3f %10.4f %12s %14.1f\n' "$mb" "$secs" "$(echo "$secs / $mb" | bc -l)" "$reps" "$(echo "$rss / 1024" | bc -l)"
done
