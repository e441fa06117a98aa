#!/usr/bin/env bash
# velotrak report (the year as an HTML page) over 20,000 and 1,000,000
# generated rides of ten years, against awk -F, summing the distances of
# the same file in the same run; the page's size and the max RSS of each.
# Prints figures only; never fails on a time.
#
# Usage: bench/report.sh [path/to/velotrak]
set -euo pipefail

velotrak=${1:-${VELOTRAK:-$(dirname "$0")/../build/velotrak}}
velotrak=$(realpath "$velotrak")
[[ -x $velotrak ]] || { echo "report: no velotrak program at $velotrak" >&2; exit 1; }
runs=${RUNS:-3}
. "$(cd "$(dirname "$0")" && pwd)/rides_timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for n in 20000 1000000; do
  make_rides "$n" RIDES.DAT
  read -r t_v rss < <(best_of "$velotrak" report --year 1999 RIDES.DAT)
  read -r t_a _ < <(best_of awk -F, '{ d += $4 } END { print d }' RIDES.DAT)
  "$velotrak" report --year 1999 --output page.html RIDES.DAT
  size=$(wc -c < page.html)
  ratio=$(awk -v a="$t_v" -v b="$t_a" 'BEGIN { printf "%.2f", a / b }')
  printf 'report: %d rides: velotrak report %s s (max RSS %s KB), awk -F, summing the distances %s s, ratio %s; page %d bytes\n' \
    "$n" "$t_v" "$rss" "$t_a" "$ratio" "$size"
done
echo "report: targets: 20,000 rides under 0.050 s, the page under 200 KB"
