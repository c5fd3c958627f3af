# shellcheck shell=bash disable=SC2154,SC2034
# Medians, ratios and the one table. Sourced by run-bench.sh.

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
    END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ratio A B: A / B to two decimals, or "-" when either is missing.
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || a == "-" || b == "" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'
}

per_mib() {
  awk -v s="$1" -v m="$2" 'BEGIN { if (m == "" || m == "-" || m + 0 == 0) print "-"; else printf "%.4f", s / m }'
}

mib_of_kib() {
  awk -v k="$1" 'BEGIN { if (k == "" || k == "-") print "-"; else printf "%.0f", k / 1024 }'
}

# add_row CASE TOOL SECONDS XPEER XINPLACE XSAFE S/MIB PEAKMIB PEAK/SIZE RUN/SIZE
add_row() {
  rows+=("$(printf '%-19s %-16s %8.4f %7s %11s %12s %7s %9s %10s %9s' "$@")")
}

print_table() {
  printf '%-19s %-16s %8s %7s %11s %12s %7s %9s %10s %9s\n' case tool seconds 'x peer' 'x in-place' \
    'x safe-save' 's/MiB' 'peak MiB' 'peak/size' 'run/size'
  printf '%s\n' "${rows[@]}"
}
