#!/usr/bin/env bash
# Measures numoria as a user meets it, against its peers and the I/O floors,
# and prints every figure in one table.
#
# usage: bench/run-bench.sh [--corpus default|flat|deep|mixed|sparse|all|none] [--rounds N]
#                           [--contender window|cli|both] [--regex] [--quick] [WORKDIR]
#                                                     (default /tmp/numoria-bench)
#
#   --corpus  which trees to run (default all): default is make-corpus's own
#             (20,000 files of 8 KiB on average in 37 x 11 folders), flat is
#             100,000 files of 1 KiB in one folder, deep is 20,000 files along
#             a chain of 50 nested folders; mixed is default's shape with
#             its files in UTF-8, Shift-JIS and EUC-JP (not part of all);
#             sparse is a real source tree, a fresh copy of the Python
#             standard library (/usr/lib/python3.11), where the identifier
#             ArgumentParser is replaced by ArgumentReader in the 25 of its
#             668 *.py files that hold it; none runs only the large files
#             and the start-up
#   --rounds  rounds per measurement (default 5; the figure is the median)
#   --contender  which face of the program runs on the trees (default window):
#             the window, the terminal command (numoria replace -s, timed
#             from the shell like the peers, start-up included), or both in
#             turn with the peers; the large files and the start-up to a
#             shown window are the window's and run only with it; the
#             listing of the sparse tree and the start-up of numoria list
#             are the terminal's and run only with it
#   --regex   the search as a regular expression, www\.example-(a)\.co\.jp
#             (正規表現を使う ticked in the window's ｵﾌﾟｼｮﾝ menu, -E for the
#             terminal command); the peers run sed -E -i, perl -pi and sd
#             with the same expression (on the sparse tree the identifier
#             is the expression); only the trees are measured
#   --quick   small trees and files, for a smoke test of the script
#
# The program runs through its real window on an Xvfb server of its own,
# driven with xdotool as a person would: folder, "*.txt", search
# www.example-a.co.jp, replacement www.example-b.co.jp, confirmation off,
# then 置き換え実行 from the File menu. The clock starts at that key and
# stops at the last rise of the process's processor time after which it
# stays flat for 300 ms (bench/watch/idle.c); the program is started for
# every measurement and closed with Alt+X afterwards. After every run no
# occurrence may be left in the *.txt files and the *.dat files must be
# untouched. Peers: sed -i, perl -pi, sd -s over the *.txt files. Floors:
# every *.txt file read and written back in place, and the same through a
# new file renamed over the old one (bench/floor/floor.c, no fsync). Tools
# take turns round by round, each on a fresh copy (copied and synced
# outside the clock; the page cache is not dropped). The program keeps its
# undo record in WORKDIR/state, emptied when the script starts and left to
# fill up from run to run as a user's does.
#
# The sparse tree, a search that mostly finds nothing: the window and
# numoria replace -s over '*.py' against three ways a shell user would do
# it, each on its own fresh copy, round by round:
#   rg | sed -i    rg -l -0 --glob '*.py' WORD DIR | xargs -0 -r sed -i s/WORD/NEW/g
#   grep | sed -i  grep -rlZ --include='*.py' WORD DIR | xargs -0 -r sed -i s/WORD/NEW/g
#   find | sd -s   find DIR -name '*.py' -type f -print0 | xargs -0 sd -s WORD NEW
# (-type f: sd would replace the tree's two symbolic links to *.py files
# with copies of their targets; no other contender touches a link). After
# every run the whole tree must be, byte for byte, the expected end
# (bench/lib/manifest.py: every entry's kind, permission bits, link target
# and contents), or the script stops. With the terminal: numoria list -s over
# the same tree and wildcard against rg -l and grep -rl (each the mean of
# 10 runs, every listing checked against the files that hold the word), and
# the terminal's start-up, numoria list x y on an empty folder against
# rg -l x on it (200 runs each, in blocks of 20 taking turns), with the
# peak memory (maximum resident set, /usr/bin/time -f %M) of each.
#
# Output (one table; figures here only show the format):
#
#   case                tool              seconds  x peer  x in-place  x safe-save   s/MiB  peak MiB  peak/size  run/size
#   default             numoria            3.6900    0.91       12.30         2.10  0.0216       118          -         -
#   default             sed -i             4.3500    1.07       14.50         2.47  0.0255         -          -         -
#   default             perl -pi           4.0600    1.00       13.53         2.31  0.0238         -          -         -
#   default             sd -s              5.5500    1.37       18.50         3.15  0.0325         -          -         -
#   default             in-place floor     0.3000    0.07        1.00         0.17  0.0018         -          -         -
#   default             safe-save floor    1.7600    0.43        5.87         1.00  0.0103         -          -         -
#   (flat, deep: the same six rows)
#   25 MiB, 1/KiB       numoria            0.1900       -           -            -  0.0076       150       6.00      2.40
#   (50 and 100 MiB at 1 per KiB, 25 MiB at 10 and 100 per KiB)
#   start-up            numoria            0.2600    1.30           -            -       -        75          -         -
#   start-up            bare Qt window     0.2000    1.00           -            -       -         -          -         -
#   sparse              numoria            0.7000    2.00           -            -  0.0654       120          -         -
#   sparse              numoria cli        0.3000    0.86           -            -  0.0280         -          -         -
#   sparse              rg | sed -i        0.3500    1.00           -            -  0.0327         -          -         -
#   (and grep | sed -i, find | sd -s)
#   sparse list         numoria list       0.0900    4.50           -            -  0.0084         -          -         -
#   sparse list         rg -l              0.0200    1.00           -            -  0.0019         -          -         -
#   (and grep -rl)
#   start-up, terminal  numoria list       0.0080    4.00           -            -       -      12.0          -         -
#   start-up, terminal  rg -l              0.0020    1.00           -            -       -       6.0          -         -
#
#   seconds      median over the rounds (for the listing, of each round's
#                mean of 10 runs; for the terminal's start-up, of the
#                blocks' means)
#   x peer       to the fastest of sed, perl and sd on that tree (of the
#                three pipelines on the sparse tree); for the start-up rows,
#                to the bare Qt window (bench/barewindow); for the listing
#                and the terminal's start-up, to rg -l
#   x in-place   to the in-place floor; x safe-save: to the safe-save floor
#   s/MiB        seconds per MiB of *.txt text
#   peak MiB     the program's VmHWM (median); for start-up, before the run;
#                for the terminal's start-up, the maximum resident set
#   peak/size    peak memory over the size of the one large file
#   run/size     what the run adds to the window's own memory (the peak
#                less the same window's peak before the run, median) over
#                the size of the file
#   start-up     exec to a shown window (first map on the X server)
#   start-up, terminal  exec to exit of a listing of an empty folder
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

corpora=all
rounds=5
rounds_given=
quick=
contender=window
regex=
work=/tmp/numoria-bench
while [ $# -gt 0 ]; do
  case $1 in
    --corpus) corpora=$2; shift 2 ;;
    --rounds) rounds=$2; rounds_given=1; shift 2 ;;
    --contender) contender=$2; shift 2 ;;
    --regex) regex=1; shift ;;
    --quick) quick=1; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "run-bench: unknown option $1" >&2; exit 2 ;;
    *) work=$1; shift ;;
  esac
done
case $corpora in
  default | flat | deep | mixed | sparse) corpora=("$corpora") ;;
  all) corpora=(default flat deep sparse) ;;
  none) corpora=() ;;
  *) echo "run-bench: --corpus takes default, flat, deep, mixed, sparse, all or none" >&2; exit 2 ;;
esac
if [ -n "$quick" ] && [ -z "$rounds_given" ]; then rounds=3; fi
case $contender in
  window | cli | both) ;;
  *) echo "run-bench: --contender takes window, cli or both" >&2; exit 2 ;;
esac
window_runs() { [ "$contender" != cli ]; }
terminal_runs() { [ "$contender" != window ]; }

search='www.example-a.co.jp'  # what no file may hold after a run
replace='www.example-b.co.jp'
search_re='www\.example-a\.co\.jp'
typed=$search                  # what the program is given to search for
wildcard='*.txt'               # the files it searches
sed_options=(-i)
numoria_options=()
if [ -n "$regex" ]; then
  search_re='www\.example-(a)\.co\.jp'
  typed=$search_re
  sed_options=(-E -i)
  numoria_options=(-E)
fi

"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
exe="$root/build/numoria"
helpers="$root/build/bench"
# shellcheck source=bench/lib/common.sh
source "$root/bench/lib/common.sh"
copy="$work/copy"
mkdir -p "$work/corpora"

for part in window corpus report sparse terminal; do
  # shellcheck source=/dev/null
  source "$root/bench/lib/$part.sh"
done

# The tools, each timed over the fresh copy in $copy.
tool_names=()
window_runs && tool_names+=(numoria)
[ "$contender" = window ] || tool_names+=('numoria cli')
tool_names+=('sed -i' 'perl -pi' 'sd -s' 'in-place floor' 'safe-save floor')
run_tool() {
  case $1 in
    numoria) numoria_run "$copy" ;;
    'numoria cli') "$exe" replace -s "${numoria_options[@]}" "$typed" "$replace" "$copy" "$wildcard" >/dev/null ;;
    'sed -i') txt_files | xargs -0 sed "${sed_options[@]}" "s/$search_re/$replace/g" ;;
    'perl -pi') txt_files | xargs -0 perl -pi -e "s/$search_re/$replace/g" ;;
    'sd -s')
      if [ -n "$regex" ]; then txt_files | xargs -0 sd "$search_re" "$replace"; else txt_files | xargs -0 sd -s "$search" "$replace"; fi ;;
    'in-place floor') "$helpers/numoria_floor" in-place "$copy" '*.txt' >/dev/null ;;
    'safe-save floor') "$helpers/numoria_floor" safe-save "$copy" '*.txt' >/dev/null ;;
    'rg | sed -i')
      rg -l -0 --glob "$wildcard" "$search_re" "$copy" | xargs -0 -r sed "${sed_options[@]}" "s/$search_re/$replace/g" ;;
    'grep | sed -i')
      grep -rlZ ${regex:+-E} --include="$wildcard" "$search_re" "$copy" |
        xargs -0 -r sed "${sed_options[@]}" "s/$search_re/$replace/g" ;;
    'find | sd -s')
      local sd_options=(-s)
      [ -z "$regex" ] || sd_options=()
      find "$copy" -name "$wildcard" -type f -print0 | xargs -0 sd "${sd_options[@]}" "$search_re" "$replace" ;;
  esac
}

# Seconds of one measurement of TOOL: the program times itself through its
# window, the others from the shell.
time_tool() {
  local start
  run_peak_kib=-
  if [ "$1" = numoria ]; then
    run_tool numoria
  else
    start=$EPOCHREALTIME
    run_tool "$1"
    run_seconds=$(awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.6f", e - s }')
  fi
}

# Every tool named after TREE and CHECK on fresh copies of TREE, round by
# round, starting each round with the next tool so that no tool always
# follows the same one; CHECK TREE TOOL judges each copy a tool leaves (the
# floors' are not judged). Leaves each tool's median seconds in med and,
# for the window, its median peak in med_peak.
take_turns() {
  local tree=$1 check=$2 round k i tool
  shift 2
  local tools=("$@")
  local -A times=() peaks=()
  for round in $(seq 1 "$rounds"); do
    echo "$(basename "$tree"): round $round of $rounds" >&2
    for k in "${!tools[@]}"; do
      i=$(( (k + round - 1) % ${#tools[@]} ))
      tool=${tools[$i]}
      fresh_copy "$tree"
      time_tool "$tool"
      times[$tool]+=" $run_seconds"
      peaks[$tool]+=" $run_peak_kib"
      case $tool in *floor) ;; *) "$check" "$tree" "$tool" ;; esac
      close_numoria
    done
  done
  rm -rf "$copy"
  unset med med_peak
  declare -gA med=() med_peak=()
  for tool in "${tools[@]}"; do
    # shellcheck disable=SC2086
    med[$tool]=$(median ${times[$tool]})
    # shellcheck disable=SC2086
    [ "$tool" = numoria ] && med_peak[$tool]=$(mib_of_kib "$(median ${peaks[$tool]})")
  done
  return 0
}

# Every tool on the tree NAME made by make-corpus.
bench_corpus() {
  local name=$1 tree mib tool peer
  # shellcheck disable=SC2046
  tree=$(make_tree "$name${quick:+-quick}" $(corpus_args "$name"))
  mib=$(text_mib "$tree" '*.txt')
  take_turns "$tree" check_copy "${tool_names[@]}"
  peer=$(smallest "${med['sed -i']}" "${med['perl -pi']}" "${med['sd -s']}")
  for tool in "${tool_names[@]}"; do
    add_row "$name" "$tool" "${med[$tool]}" "$(ratio "${med[$tool]}" "$peer")" \
      "$(ratio "${med[$tool]}" "${med['in-place floor']}")" "$(ratio "${med[$tool]}" "${med['safe-save floor']}")" \
      "$(per_mib "${med[$tool]}" "$mib")" "${med_peak[$tool]:--}" - -
  done
}

# The program's faces and the three pipelines on the sparse tree, then,
# with the terminal, its listing against rg -l and grep -rl. The words and
# the wildcard are this case's for everything called from here.
bench_sparse() {
  # shellcheck disable=SC2154  # set in bench/lib/sparse.sh
  local search=$sparse_word search_re=$sparse_word typed=$sparse_word replace=$sparse_new wildcard='*.py'
  local tree mib tool peer tools=()
  tree=$(sparse_tree)
  mib=$(text_mib "$tree" "$wildcard")
  window_runs && tools+=(numoria)
  terminal_runs && tools+=('numoria cli')
  tools+=('rg | sed -i' 'grep | sed -i' 'find | sd -s')
  take_turns "$tree" check_tree "${tools[@]}"
  peer=$(smallest "${med['rg | sed -i']}" "${med['grep | sed -i']}" "${med['find | sd -s']}")
  for tool in "${tools[@]}"; do
    add_row sparse "$tool" "${med[$tool]}" "$(ratio "${med[$tool]}" "$peer")" - - \
      "$(per_mib "${med[$tool]}" "$mib")" "${med_peak[$tool]:--}" - -
  done
  if terminal_runs && [ -z "$regex" ]; then bench_sparse_list "$tree"; fi
  return 0
}

smallest() { printf '%s\n' "$@" | sort -g | head -n 1; }

# The program alone on one large file: MiB and occurrences per KiB.
bench_large_files() {
  local cases=("25 1" "50 1" "100 1" "25 10" "25 100")
  [ -n "$quick" ] && cases=("1 1" "2 1" "4 1" "1 10" "1 100")
  local c mb density tree round seconds peak own secs_list peak_list own_list
  for c in "${cases[@]}"; do
    read -r mb density <<<"$c"
    tree=$(make_tree "big-$mb-$density" --files 0 --big "$mb" --density "$density")
    secs_list=() peak_list=() own_list=()
    for round in $(seq 1 "$rounds"); do
      echo "$mb MiB at $density per KiB: round $round of $rounds" >&2
      fresh_copy "$tree"
      numoria_run "$copy"
      check_copy "$tree" numoria
      close_numoria
      secs_list+=("$run_seconds") peak_list+=("$run_peak_kib") own_list+=("$((run_peak_kib - run_idle_kib))")
    done
    seconds=$(median "${secs_list[@]}")
    peak=$(median "${peak_list[@]}")
    own=$(median "${own_list[@]}")
    add_row "$mb MiB, $density/KiB" numoria "$seconds" - - - "$(per_mib "$seconds" "$mb")" \
      "$(mib_of_kib "$peak")" "$(ratio "$peak" "$((mb * 1024))")" "$(ratio "$own" "$((mb * 1024))")"
  done
  rm -rf "$copy"
}

# Exec to a shown window, the program against a bare Qt window, in turns;
# the figure is the median of the rounds' ratios. The program's memory
# before any run comes from the runs above.
bench_start_up() {
  local round own bare ratios=() owns=() bares=()
  for round in $(seq 1 "$rounds"); do
    echo "start-up: round $round of $rounds" >&2
    if (( round % 2 )); then
      own=$("$helpers/numoria_shownwatch" 600 "$exe")
      bare=$("$helpers/numoria_shownwatch" 600 "$helpers/numoria_barewindow")
    else
      bare=$("$helpers/numoria_shownwatch" 600 "$helpers/numoria_barewindow")
      own=$("$helpers/numoria_shownwatch" 600 "$exe")
    fi
    owns+=("$own") bares+=("$bare") ratios+=("$(ratio "$own" "$bare")")
  done
  local idle=-
  # shellcheck disable=SC2086
  [ -n "${idle_peaks:-}" ] && idle=$(mib_of_kib "$(median $idle_peaks)")
  add_row start-up numoria "$(median "${owns[@]}")" "$(median "${ratios[@]}")" - - - "$idle" - -
  add_row start-up 'bare Qt window' "$(median "${bares[@]}")" 1.00 - - - - - -
}

trap cleanup EXIT
trap 'exit 130' INT TERM
if window_runs; then
  start_xvfb
else
  # The terminal command keeps its undo record where the window's would be.
  export XDG_STATE_HOME="$work/state"
  rm -rf "$XDG_STATE_HOME"
fi

rows=()
for name in "${corpora[@]}"; do
  if [ "$name" = sparse ]; then bench_sparse; else bench_corpus "$name"; fi
done
# The large files and the start-ups are measured with the literal search.
if window_runs && [ -z "$regex" ]; then
  bench_large_files
  bench_start_up
fi
if terminal_runs && [ -z "$regex" ]; then bench_terminal_start_up; fi

echo
echo "numoria $(git -C "$root" describe --always --dirty 2>/dev/null || echo '?'), $(nproc) cores," \
  "median of $rounds rounds${quick:+ (quick: small trees)}"
print_table
