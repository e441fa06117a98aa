#!/usr/bin/env bash
# Searching rides: the S option through the real program, headless, for a
# maximum speed that no ride has, over a generated file of 1,000,000 rides,
# against awk making the same exact comparison of field 2 on the same file.
# Max RSS is also taken on 100,000 rides: it must not grow with the file.
# Prints figures only; never fails on a time.
set -euo pipefail

velotrak=${1:-${VELOTRAK:-$(dirname "$0")/../build/velotrak}}
velotrak=$(realpath "$velotrak")
[[ -x $velotrak ]] || { echo "search: no velotrak program at $velotrak" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Rides as the program writes them: varied dates, numbers in fixed form with
# up to 7 digits, an exponent form now and then, comments of varying length.
make_rides() {
  awk -v n="$1" 'BEGIN {
    for (i = 0; i < n; i++) {
      odo = sprintf("%.1f", 1000 + i / 10); sub(/\.0$/, "", odo)
      t = (i % 97 == 0) ? "1.234568E+07" : sprintf("%.2f", 0.5 + (i % 300) / 100)
      printf "\"%d-%d-%d\",%.1f,%s,%.2f,%.3f,%s,\"ride %d %s\"\r\n", \
        i % 12 + 1, i % 28 + 1, 1990 + i % 10, 12 + (i % 300) / 10, odo, \
        5 + (i % 400) / 8, 10 + (i % 900) / 100, t, i, substr("sunny windy wet hills", 1, i % 22)
    }
  }' > "$2"
}

mkdir big small
make_rides 1000000 big/RideInfo.dat
make_rides 100000 small/RideInfo.dat

# S, category 2, the value -1 (no ride has it), a key for the final hint, Q.
printf 'x s2\r-1\r q' > keys.txt

# The fastest of three runs in directory $1, keys on standard input:
# "elapsed user maxrss".
best_of_three() {
  local dir=$1 best="" line
  shift
  for _ in 1 2 3; do
    (cd "$dir" && /usr/bin/time -f '%e %U %M' -o "$work/run.time" "$@" < "$work/keys.txt" > /dev/null)
    line=$(tail -n 1 run.time)
    if [[ -z $best ]] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      best=$line
    fi
  done
  echo "$best"
}

compare=(awk -F, '$2 == -1 { n++ } END { print n + 0 }' RideInfo.dat)
read -r vt vu vm <<< "$(best_of_three big "$velotrak")"
read -r at au am <<< "$(best_of_three big "${compare[@]}")"
read -r _ _ sm <<< "$(best_of_three small "$velotrak")"
matches=$(cd big && "${compare[@]}")

ratio=$(awk -v v="$vt" -v a="$at" 'BEGIN { printf "%.2f", (a > 0 ? v / a : 0) }')
size=$(wc -c < big/RideInfo.dat)
echo "search: 1,000,000 rides ($size bytes), no match: ${vt} s (user ${vu} s), max RSS ${vm} KiB"
echo "search: awk -F, exact field 2: ${at} s (user ${au} s), max RSS ${am} KiB, $matches matches"
echo "search: time ratio velotrak/awk ${ratio} (target at most 1.00)"
echo "search: max RSS 100,000 rides ${sm} KiB, 1,000,000 rides ${vm} KiB"

# The search really reads every ride: a last ride cut short ends it with the
# report on standard output.
printf '"1-1-91",1,2' >> big/RideInfo.dat
(cd big && "$velotrak" < "$work/keys.txt" > "$work/report.txt") || true
if grep -q 'Input past end of file' report.txt; then
  echo "search: read to the end of the file (cut last ride reported)"
else
  echo "search: DID NOT report the cut last ride"
fi
