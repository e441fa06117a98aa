#!/usr/bin/env bash
# velotrak parts over a garage of 200 lines (4 bikes, 10 parts each, each
# part replaced four times over ten years) and 1,000,000 generated rides in
# the bikes' four data files, against awk -F, summing the same distances of
# the same files in the same run; and its max RSS, which must not grow with
# the rides. Prints figures only; never fails on a time.
#
# Usage: bench/parts.sh [path/to/velotrak]
set -euo pipefail

velotrak=${1:-${VELOTRAK:-$(dirname "$0")/../build/velotrak}}
velotrak=$(realpath "$velotrak")
[[ -x $velotrak ]] || { echo "parts: no velotrak program at $velotrak" >&2; exit 1; }
runs=${RUNS:-3}
. "$(cd "$(dirname "$0")" && pwd)/rides_timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for bike in 1 2 3 4; do make_rides 250000 "BIKE$bike.DAT"; done
awk 'BEGIN {
  split("chain cassette chainrings tyre-front tyre-rear brake-pads cables bar-tape bearings service", parts, " ")
  for (b = 1; b <= 4; b++)
    for (p = 1; p <= 10; p++)
      for (k = 0; k < 5; k++)
        printf "%d-%02d-%02d BIKE%d.DAT %s part %d every %d km\n", 1990 + 2 * k, p, b + 10, b, parts[p], k, 2000 + 500 * p
}' > Garage.txt
[ "$(wc -l < Garage.txt)" -eq 200 ] || { echo "parts: the garage is not 200 lines" >&2; exit 1; }
files=(BIKE1.DAT BIKE2.DAT BIKE3.DAT BIKE4.DAT)

read -r t_v rss_big < <(best_of "$velotrak" parts "${files[@]}")
read -r t_a rss_awk < <(best_of awk -F, '{ d += $4 } END { print d }' "${files[@]}")
ratio=$(awk -v a="$t_v" -v b="$t_a" 'BEGIN { printf "%.2f", a / b }')
for bike in 1 2 3 4; do make_rides 2500 "BIKE$bike.DAT"; done
read -r _ rss_small < <(best_of "$velotrak" parts "${files[@]}")
echo "parts: 200 garage lines, 1,000,000 rides in 4 files: velotrak parts ${t_v} s" \
     "(max RSS ${rss_big} KB), awk -F, summing the distances ${t_a} s (max RSS ${rss_awk} KB)"
echo "parts: time ratio velotrak/awk ${ratio} (target at most 1.00)"
echo "parts: max RSS 10,000 rides ${rss_small} KB, 1,000,000 rides ${rss_big} KB"
