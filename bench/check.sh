#!/usr/bin/env bash
# velotrak check over 1,000,000 generated rides, against awk -F, 'NF != 7'
# (the lines without seven fields) over the same file in the same run; and
# its max RSS on 100,000 and 1,000,000 rides, which must not grow with the
# file. Prints figures only; never fails on a time.
#
# Usage: bench/check.sh [path/to/velotrak]
set -euo pipefail

velotrak=${1:-${VELOTRAK:-$(dirname "$0")/../build/velotrak}}
velotrak=$(realpath "$velotrak")
[[ -x $velotrak ]] || { echo "check: no velotrak program at $velotrak" >&2; exit 1; }
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Rides as the program writes them, dated over ten years, in date order
# within each year (the odometer rises), so that check finds nothing.
make_rides() {
  awk -v n="$1" 'BEGIN {
    for (i = 0; i < n; i++)
      printf "\"%d-%d-%d\",%.1f,%.1f,%.2f,%.3f,%.2f,\"ride %d\"\r\n", \
        i % 12 + 1, i % 28 + 1, 1990 + i % 10, 12 + (i % 300) / 10, 1000 + i / 10, \
        5 + (i % 400) / 8, 10 + (i % 900) / 100, 0.5 + (i % 300) / 100, i
  }' > "$2"
}
make_rides 1000000 BIG.DAT
make_rides 100000 SMALL.DAT

now_ns() { date +%s%N; }

# Best wall time in seconds of `runs` runs, and the max RSS (KB) of the
# last: "seconds kilobytes".
best_of() {
  local best="" t0 t1 dt
  for _ in $(seq "$runs"); do
    t0=$(now_ns)
    /usr/bin/time -o "$work/rss" -f '%M' "$@" > /dev/null || true
    t1=$(now_ns)
    dt=$((t1 - t0))
    if [ -z "$best" ] || [ "$dt" -lt "$best" ]; then best=$dt; fi
  done
  awk -v ns="$best" -v rss="$(tail -1 "$work/rss")" 'BEGIN { printf "%.4f %s\n", ns / 1e9, rss }'
}

"$velotrak" check BIG.DAT | tail -1
read -r t_v rss_big < <(best_of "$velotrak" check BIG.DAT)
read -r t_a rss_awk < <(best_of awk -F, 'NF != 7' BIG.DAT)
read -r _ rss_small < <(best_of "$velotrak" check SMALL.DAT)
ratio=$(awk -v a="$t_v" -v b="$t_a" 'BEGIN { printf "%.2f", a / b }')
echo "check: 1,000,000 rides: velotrak check ${t_v} s (max RSS ${rss_big} KB)," \
     "awk -F, 'NF != 7' ${t_a} s (max RSS ${rss_awk} KB)"
echo "check: time ratio velotrak/awk ${ratio} (target at most 1.00)"
echo "check: max RSS 100,000 rides ${rss_small} KB, 1,000,000 rides ${rss_big} KB"

# Times on a shared machine swing by tens of percent from run to run; the
# instructions each program carries out do not.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected/ { print $NF }'
}
if command -v valgrind >/dev/null; then
  i_v=$(instructions "$velotrak" check SMALL.DAT)
  i_a=$(instructions awk -F, 'NF != 7' SMALL.DAT)
  echo "check: 100,000 rides: instructions velotrak/awk" \
       "$(awk -v a="$i_v" -v b="$i_a" 'BEGIN { printf "%.2f (%d / %d)", a / b, a, b }')"
fi
