#!/usr/bin/env bash
# velotrak stats --by bike over ten data files of 100,000 generated rides
# each (a bike per file, a bike: tag and climbing on some rides), against
# awk -F, summing the distances per file of the same files in the same run;
# and its max RSS on one file and on ten, which must not grow with them.
# Prints figures only; never fails on a time.
#
# Usage: bench/bikes.sh [path/to/velotrak]
set -euo pipefail

velotrak=${1:-${VELOTRAK:-$(dirname "$0")/../build/velotrak}}
velotrak=$(realpath "$velotrak")
[[ -x $velotrak ]] || { echo "bikes: no velotrak program at $velotrak" >&2; exit 1; }
runs=${RUNS:-3}
. "$(cd "$(dirname "$0")" && pwd)/rides_timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

files=()
for i in 0 1 2 3 4 5 6 7 8 9; do
  case $((i % 3)) in
    0) suffix=" climb:650m #commute" ;;
    1) suffix=" bike:gravel climb:2133ft" ;;
    *) suffix="" ;;
  esac
  make_rides 100000 "BIKE.$i" "$suffix"
  files+=("BIKE.$i")
done

read -r t_v rss_ten < <(best_of "$velotrak" stats --by bike "${files[@]}")
read -r t_a rss_awk < <(best_of awk -F, '{ d[FILENAME] += $4 } END { for (f in d) print f, d[f] }' \
  "${files[@]}")
read -r _ rss_one < <(best_of "$velotrak" stats --by bike BIKE.0)
ratio=$(awk -v a="$t_v" -v b="$t_a" 'BEGIN { printf "%.2f", a / b }')
echo "bikes: 10 files of 100,000 rides: velotrak stats --by bike ${t_v} s (max RSS ${rss_ten} KB)," \
     "awk -F, summing the distance per file ${t_a} s (max RSS ${rss_awk} KB)"
echo "bikes: time ratio velotrak/awk ${ratio} (target at most 1.00)"
echo "bikes: max RSS 1 file ${rss_one} KB, 10 files ${rss_ten} KB"
