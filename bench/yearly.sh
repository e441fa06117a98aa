#!/usr/bin/env bash
# velotrak records and stats --compare over 1,000,000 generated rides,
# against awk -F, summing the distance of each day (field 4 by the date of
# field 1) of the same file in the same run; and the wall time of progress
# and calendar drawing 20,000 rides of the last six years (target: under
# 10 ms each, reading the file included). Prints figures only; never fails
# on a time.
#
# Usage: bench/yearly.sh [path/to/velotrak]
set -euo pipefail

velotrak=${1:-${VELOTRAK:-$(dirname "$0")/../build/velotrak}}
velotrak=$(realpath "$velotrak")
[[ -x $velotrak ]] || { echo "yearly: no velotrak program at $velotrak" >&2; exit 1; }
runs=${RUNS:-3}
. "$(cd "$(dirname "$0")" && pwd)/rides_timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The rider's settings of this machine stay out of it.
export XDG_CONFIG_HOME="$work/config" HOME="$work" LC_ALL=C.UTF-8
unset VELOTRAK_UNITS VELOTRAK_WEEK_START VELOTRAK_DATE_ORDER VELOTRAK_GOAL VELOTRAK_GARAGE

make_rides 1000000 BIG.DAT
# 20,000 rides on the days of the last six years, a few a day, in order.
year=$(date +%Y)
awk -v n=20000 -v first=$((year - 5)) 'BEGIN {
  for (i = 0; i < n; i++) {
    day = int(i * 2190 / n)
    y = first + int(day / 365); d = day % 365; m = int(d / 31) + 1; if (m > 12) m = 12
    printf "\"%d-%d-%d\",%.1f,%.1f,%.2f,%.1f,%.2f,\"ride %d\"\r\n", \
      m, d % 28 + 1, y, 30 + i % 20, 1000 + i * 20, 5 + i % 60, 22.5, 1 + (i % 30) / 10, i
  }
}' > RECENT.DAT

read -r t_awk _ < <(best_of awk -F, '{ d[$1] += $4 } END { for (k in d) n++; print n }' BIG.DAT)
for command in records "stats --compare"; do
  # shellcheck disable=SC2086
  read -r t_v rss < <(best_of "$velotrak" $command BIG.DAT)
  ratio=$(awk -v a="$t_v" -v b="$t_awk" 'BEGIN { printf "%.2f", a / b }')
  echo "yearly: 1,000,000 rides: velotrak $command ${t_v} s (max RSS ${rss} KB)," \
       "awk summing per day ${t_awk} s; ratio ${ratio} (target at most 1.00)"
done
for size in "80 24" "120 40"; do
  read -r columns lines <<< "$size"
  for command in progress "progress --goal 8000" calendar; do
    # shellcheck disable=SC2086
    read -r t_v _ < <(COLUMNS=$columns LINES=$lines best_of "$velotrak" $command RECENT.DAT)
    ms=$(awk -v t="$t_v" 'BEGIN { printf "%.1f", t * 1000 }')
    echo "yearly: 20,000 rides, ${columns}x${lines}: velotrak $command ${ms} ms (target under 10 ms)"
  done
done
