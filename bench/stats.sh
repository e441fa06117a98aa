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
. "$(cd "$(dirname "$0")" && pwd)/rides_timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

make_rides 1000000 BIG.DAT
make_rides 100000 SMALL.DAT

read -r t_v rss_big < <(best_of "$velotrak" stats BIG.DAT)
read -r t_a rss_awk < <(best_of awk -F, '{ d += $4; t += $6 } END { print d, t }' BIG.DAT)
read -r _ rss_small < <(best_of "$velotrak" stats SMALL.DAT)
ratio=$(awk -v a="$t_v" -v b="$t_a" 'BEGIN { printf "%.2f", a / b }')
echo "stats: 1,000,000 rides: velotrak stats ${t_v} s (max RSS ${rss_big} KB)," \
     "awk -F, summing two fields ${t_a} s (max RSS ${rss_awk} KB)"
echo "stats: time ratio velotrak/awk ${ratio} (target at most 1.00)"
echo "stats: max RSS 100,000 rides ${rss_small} KB, 1,000,000 rides ${rss_big} KB"
