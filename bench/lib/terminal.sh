# shellcheck shell=bash disable=SC2154,SC2034
# The terminal command's start-up: numoria list on an empty folder against
# rg -l on the same folder, both doing next to nothing but start and end.
# Sourced by run-bench.sh; needs $work, $exe, $quick and the table's add_row.

# Seconds per run of COMMAND..., the mean of $block runs in a row.
time_block() {
  local start=$EPOCHREALTIME j
  for ((j = 0; j < block; j++)); do "$@" >/dev/null 2>&1 || true; done
  awk -v s="$start" -v e="$EPOCHREALTIME" -v n="$block" 'BEGIN { printf "%.7f", (e - s) / n }'
}

# The peak resident memory of COMMAND... in KiB, the median of five runs.
peak_kib_of_command() {
  local peaks=() i
  for i in 1 2 3 4 5; do
    /usr/bin/time -f %M -o "$work/time.out" "$@" >/dev/null 2>&1 || true
    peaks+=("$(tail -n 1 "$work/time.out")")
  done
  median "${peaks[@]}"
}

kib_as_mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# Blocks of $block runs of each, taking turns block by block; the figure is
# the median of the blocks' means.
bench_terminal_start_up() {
  local empty="$work/empty" reps=200 block=20 b own rg_time owns=() rgs=()
  [ -n "$quick" ] && reps=40
  rm -rf "$empty" && mkdir "$empty"
  if ! "$exe" list x y "$empty" >/dev/null; then
    echo "run-bench: numoria list failed on an empty folder" >&2
    exit 1
  fi
  for ((b = 0; b < reps / block; b++)); do
    echo "terminal start-up: block $((b + 1)) of $((reps / block))" >&2
    if (( b % 2 )); then
      rg_time=$(time_block rg -l x "$empty")
      own=$(time_block "$exe" list x y "$empty")
    else
      own=$(time_block "$exe" list x y "$empty")
      rg_time=$(time_block rg -l x "$empty")
    fi
    owns+=("$own") rgs+=("$rg_time")
  done
  local own_med rg_med
  own_med=$(median "${owns[@]}")
  rg_med=$(median "${rgs[@]}")
  add_row 'start-up, terminal' 'numoria list' "$own_med" "$(ratio "$own_med" "$rg_med")" - - - \
    "$(kib_as_mib "$(peak_kib_of_command "$exe" list x y "$empty")")" - -
  add_row 'start-up, terminal' 'rg -l' "$rg_med" 1.00 - - - \
    "$(kib_as_mib "$(peak_kib_of_command rg -l x "$empty")")" - -
}
