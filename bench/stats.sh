#!/usr/bin/env bash
# velotrak stats over 1,000,000 generated rides, against awk -F, summing two
# fields (trip distance and time) of the same file in the same run; and its
# max RSS on 100,000 and 1,000,000 rides, which must not grow with the file.
# Prints figures only; never fails on a time.
#
# Usage: bench/stats.sh [path/to/velotrak]
set -euo pipefail

velotrak=${1:-${VELOTRAK:-$(dirname "$0")/../build/velotrak}}
velotrak=$(realpath "$velotrak")
[[ -x $velotrak ]] || { echo "stats: no velotrak program at $velotrak" >&2; exit 1; }
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Rides as the program writes them, dated over ten years.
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
    /usr/bin/time -o "$work/rss" -f '%M' "$@" > /dev/null
    t1=$(now_ns)
    dt=$((t1 - t0))
    if [ -z "$best" ] || [ "$dt" -lt "$best" ]; then best=$dt; fi
  done
  awk -v ns="$best" -v rss="$(tail -1 "$work/rss")" 'BEGIN { printf "%.4f %s\n", ns / 1e9, rss }'
}

read -r t_v rss_big < <(best_of "$velotrak" stats BIG.DAT)
read -r t_a rss_awk < <(best_of awk -F, '{ d += $4; t += $6 } END { print d, t }' BIG.DAT)
read -r _ rss_small < <(best_of "$velotrak" stats SMALL.DAT)
ratio=$(awk -v a="$t_v" -v b="$t_a" 'BEGIN { printf "%.2f", a / b }')
echo "stats: 1,000,000 rides: velotrak stats ${t_v} s (max RSS ${rss_big} KB)," \
     "awk -F, summing two fields ${t_a} s (max RSS ${rss_awk} KB)"
echo "stats: time ratio velotrak/awk ${ratio} (target at most 1.00)"
echo "stats: max RSS 100,000 rides ${rss_small} KB, 1,000,000 rides ${rss_big} KB"
