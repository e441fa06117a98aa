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
. "$(cd "$(dirname "$0")" && pwd)/rides_timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

make_rides 1000000 BIG.DAT
make_rides 100000 SMALL.DAT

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
