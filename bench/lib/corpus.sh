# shellcheck shell=bash disable=SC2154,SC2034
# Trees and files to measure on, fresh copies of them, and the checks that
# a run did its work. Sourced by run-bench.sh; needs $work, $copy,
# $make_corpus, $quick, $search.

# The make-corpus arguments of each tree (the small ones with --quick).
corpus_args() {
  case $1${quick:+-quick} in
    default) echo "" ;;
    flat) echo "--files 100000 --kb 1 --shape flat" ;;
    deep) echo "--shape deep" ;;
    mixed) echo "--encoding mixed" ;;
    default-quick) echo "--files 500" ;;
    flat-quick) echo "--files 2000 --kb 1 --shape flat" ;;
    deep-quick) echo "--files 500 --shape deep" ;;
    mixed-quick) echo "--files 500 --encoding mixed" ;;
  esac
}

# Makes the tree NAME with make-corpus ARGS once, with the checksums of its
# .dat files beside it; prints its folder.
make_tree() {
  local name=$1 dir="$work/corpora/$1"
  shift
  if [ ! -f "$dir/MANIFEST" ]; then
    echo "making $name: make-corpus $*" >&2
    rm -rf "$dir"
    # shellcheck disable=SC2068
    python3 "$make_corpus" "$dir" $@ >/dev/null
    (cd "$dir" && find . -type f -name '*.dat' -print0 | sort -z | xargs -0r md5sum) >"$dir.dat.md5"
  fi
  echo "$dir"
}

fresh_copy() {
  rm -rf "$copy"
  cp -a "$1" "$copy"
  sync
}

txt_files() { find "$copy" -type f -name '*.txt' -print0; }

# MiB of the files of TREE whose names match GLOB.
text_mib() {
  find "$1" -type f -name "$2" -printf '%s\n' | awk '{ s += $1 } END { printf "%.3f", s / 1048576 }'
}

# Fails when TOOL left an occurrence in a *.txt file of the copy or changed
# a .dat file of it (checked against the tree at $1).
check_copy() {
  local tree=$1 tool=$2 left
  left=$(grep -rlF --include='*.txt' -e "$search" "$copy" | wc -l) || true
  if [ "$left" -ne 0 ]; then
    echo "run-bench: $tool left occurrences in $left files" >&2
    exit 1
  fi
  if [ -s "$tree.dat.md5" ] && ! (cd "$copy" && md5sum --quiet -c "$tree.dat.md5" >/dev/null 2>&1); then
    echo "run-bench: $tool changed .dat files" >&2
    exit 1
  fi
}
