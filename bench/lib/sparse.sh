# shellcheck shell=bash disable=SC2154,SC2034
# The sparse case: a rare identifier in a real source tree, the Python
# standard library as Debian installs it, where nearly every file is read
# and searched and only a handful are written. Sourced by run-bench.sh;
# needs $root, $work, $copy, $exe, $quick and the table's add_row.

sparse_source=/usr/lib/python3.11  # libpython3.11-stdlib
sparse_word=ArgumentParser         # in 25 of its 668 *.py files (Debian 12)
sparse_new=ArgumentReader
manifest="$root/bench/lib/manifest.py"

# Copies the source tree into the scratch folder, with beside it the
# manifest that every contender's copy must match once the word has been
# replaced; prints the folder. An entry that cannot be copied (unreadable
# for this user) is left out for every contender alike, with a warning.
sparse_tree() {
  local dir="$work/corpora/sparse" holding
  if [ ! -d "$sparse_source" ]; then
    echo "run-bench: $sparse_source is missing (scripts/setup.sh installs libpython3.11-stdlib)" >&2
    exit 1
  fi
  rm -rf "$dir"
  if ! cp -a "$sparse_source" "$dir" 2>"$work/sparse-copy.log"; then
    echo "run-bench: some entries of $sparse_source were not copied; the bench runs without them:" >&2
    head -n 5 "$work/sparse-copy.log" >&2
  fi
  python3 "$manifest" "$dir" --replace "$search" "$replace" "$wildcard" >"$dir.expected"
  holding=$(sparse_holding "$dir" | wc -l)
  if [ "$holding" -eq 0 ]; then
    echo "run-bench: no $wildcard file of $sparse_source holds $search" >&2
    exit 1
  fi
  echo "sparse: $search in $holding of $(find "$dir" -type f -name "$wildcard" | wc -l)" \
    "$wildcard files ($(text_mib "$dir" "$wildcard") MiB)" >&2
  echo "$dir"
}

# The files of TREE that the replacement changes, as paths relative to it,
# sorted: the regular files whose lines in its expected manifest differ.
sparse_holding() {
  # shellcheck disable=SC2312
  LC_ALL=C comm -13 <(python3 "$manifest" "$1") "$1.expected" |
    sed -nE 's/^f [0-7]{4} (.*) [0-9a-f]{32}$/\1/p' | LC_ALL=C sort
}

# Fails, showing the first differences, unless the copy is byte for byte
# the expected end of the replacement (kinds, permission bits, link
# targets and contents).
check_tree() {
  local tree=$1 tool=$2
  if ! python3 "$manifest" "$copy" | cmp -s - "$tree.expected"; then
    echo "run-bench: after $tool the tree is not what the replacement should leave" \
      "(< expected, > found):" >&2
    python3 "$manifest" "$copy" | diff "$tree.expected" - | head -n 20 >&2
    exit 1
  fi
}

# The listing of TOOL over TREE (paths relative to it, sorted): what it
# says the replacement would change. The program's lines are
# "     N 箇所　PATH" under the C locale.
list_of() {
  local tool=$1 tree=$2
  if [ "$tool" = 'numoria list' ]; then
    LC_ALL=C.UTF-8 list_tool "$tool" "$tree" | sed -n 's/^ *[0-9][0-9]* 箇所　//p' | LC_ALL=C sort
  else
    list_tool "$tool" "$tree" | sed "s|^$tree/||" | LC_ALL=C sort
  fi
}

list_tool() {
  case $1 in
    'numoria list') "$exe" list -s "$search" "$replace" "$2" "$wildcard" ;;
    'rg -l') rg -l --glob "$wildcard" "$search" "$2" ;;
    'grep -rl') grep -rl --include="$wildcard" "$search" "$2" ;;
  esac
}

# The terminal listing against rg -l and grep -rl over the tree, each
# measurement the mean of list_reps runs; the tools take turns round by
# round. Every listing must name exactly the files the replacement changes.
bench_sparse_list() {
  local tree=$1 tools=('numoria list' 'rg -l' 'grep -rl') tool round k j start
  local list_reps=10
  sparse_holding "$tree" >"$work/holding"
  for tool in "${tools[@]}"; do
    if ! list_of "$tool" "$tree" | cmp -s - "$work/holding"; then
      echo "run-bench: $tool does not list the files that hold $search (< expected, > listed):" >&2
      list_of "$tool" "$tree" | diff "$work/holding" - | head -n 20 >&2
      exit 1
    fi
  done
  local -A times=()
  for round in $(seq 1 "$rounds"); do
    echo "sparse list: round $round of $rounds" >&2
    for k in "${!tools[@]}"; do
      tool=${tools[$(( (k + round - 1) % ${#tools[@]} ))]}
      start=$EPOCHREALTIME
      for ((j = 0; j < list_reps; j++)); do list_tool "$tool" "$tree" >/dev/null; done
      times[$tool]+=" $(awk -v s="$start" -v e="$EPOCHREALTIME" -v n="$list_reps" 'BEGIN { printf "%.6f", (e - s) / n }')"
    done
  done
  local -A med=()
  for tool in "${tools[@]}"; do
    # shellcheck disable=SC2086
    med[$tool]=$(median ${times[$tool]})
  done
  for tool in "${tools[@]}"; do
    add_row 'sparse list' "$tool" "${med[$tool]}" "$(ratio "${med[$tool]}" "${med['rg -l']}")" - - \
      "$(per_mib "${med[$tool]}" "$(text_mib "$tree" "$wildcard")")" - - -
  done
}
