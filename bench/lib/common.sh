# shellcheck shell=bash
# What the benchmark scripts share. Sourced with $root set to the project.

# The shared corpus generator, beside the project or at its usual place.
make_corpus=/work/shared/bench/make-corpus
[ -f "$root/../shared/bench/make-corpus" ] && make_corpus="$root/../shared/bench/make-corpus"

# Makes the tree DIR with make-corpus ARGS, unless it is there already.
tree_once() {
  local dir=$1
  shift
  if [ ! -d "$dir" ]; then
    mkdir -p "$(dirname "$dir")"
    python3 "$make_corpus" "$dir" "$@" >/dev/null
  fi
}

# The median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
