#!/usr/bin/env bash
# Searching rides: the S option through the real program, headless, over
# generated files of 1,000,000 and 10,000,000 rides, in the same run as awk
# on the same files:
# - for a maximum speed that no ride has, against awk making the same exact
#   comparison of field 2;
# - for a date that every tenth ride carries, against awk printing those
#   rides (velotrak shows each match's seven lines on its screen).
# Max RSS is also taken on 100,000 rides: it must not grow with the file.
# Prints figures only; never fails on a time.
set -euo pipefail

velotrak=${1:-${VELOTRAK:-$(dirname "$0")/../build/velotrak}}
velotrak=$(realpath "$velotrak")
[[ -x $velotrak ]] || { echo "search: no velotrak program at $velotrak" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Rides as the program writes them: varied dates (every tenth ride on
# 6-12-91), numbers in fixed form with up to 7 digits, an exponent form now
# and then, comments of varying length.
make_rides() {
  awk -v n="$1" 'BEGIN {
    for (i = 0; i < n; i++) {
      odo = sprintf("%.1f", 1000 + i / 10); sub(/\.0$/, "", odo)
      t = (i % 97 == 0) ? "1.234568E+07" : sprintf("%.2f", 0.5 + (i % 300) / 100)
      date = (i % 10 == 0) ? "6-12-91" : sprintf("%d-%d-%d", i % 12 + 1, i % 28 + 1, 1990 + i % 9)
      printf "\"%s\",%.1f,%s,%.2f,%.3f,%s,\"ride %d %s\"\r\n", \
        date, 12 + (i % 300) / 10, odo, \
        5 + (i % 400) / 8, 10 + (i % 900) / 100, t, i, substr("sunny windy wet hills", 1, i % 22)
    }
  }' > "$2"
}

mkdir huge big small
make_rides 10000000 huge/RideInfo.dat
make_rides 1000000 big/RideInfo.dat
make_rides 100000 small/RideInfo.dat

# S, category 2, the value -1 (no ride has it), a key for the final hint, Q;
# S, category 1, the date 6-12-91, a key for the final hint, Q.
printf 'x s2\r-1\r q' > keys.none
printf 'x s1\r6-12-91\r q' > keys.date

# The fastest of three runs in directory $1 with the keys of file $2 on
# standard input: "elapsed user maxrss".
best_of_three() {
  local dir=$1 keys=$2 best="" line
  shift 2
  for _ in 1 2 3; do
    (cd "$dir" && /usr/bin/time -f '%e %U %M' -o "$work/run.time" "$@" < "$work/$keys" > /dev/null)
    line=$(tail -n 1 run.time)
    if [[ -z $best ]] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      best=$line
    fi
  done
  echo "$best"
}

ratio() { awk -v v="$1" -v a="$2" 'BEGIN { printf "%.2f", (a > 0 ? v / a : 0) }'; }
none=(awk -F, '$2 == -1 { n++ } END { print n + 0 }' RideInfo.dat)
date=(awk -F, '$1 == "\"6-12-91\"" { print }' RideInfo.dat)
for dir in big huge; do
  rides=$([[ $dir == big ]] && echo 1,000,000 || echo 10,000,000)
  size=$(wc -c < $dir/RideInfo.dat)
  read -r vt vu vm <<< "$(best_of_three $dir keys.none "$velotrak")"
  read -r at au am <<< "$(best_of_three $dir keys.none "${none[@]}")"
  matches=$(cd $dir && "${none[@]}")
  echo "search: $rides rides ($size bytes), no match: ${vt} s (user ${vu} s), max RSS ${vm} KiB"
  echo "search:   awk -F, exact field 2: ${at} s (user ${au} s), $matches matches"
  echo "search:   no match, velotrak/awk $(ratio "$vt" "$at") (target at most 0.25)"
  read -r dt du dm <<< "$(best_of_three $dir keys.date "$velotrak")"
  read -r pt pu pm <<< "$(best_of_three $dir keys.date "${date[@]}")"
  printed=$(cd $dir && "${date[@]}" | wc -l)
  echo "search: $rides rides, date 6-12-91: ${dt} s (user ${du} s), max RSS ${dm} KiB"
  echo "search:   awk -F, printing the $printed rides of that date: ${pt} s (user ${pu} s)"
  echo "search:   10% matches, velotrak/awk $(ratio "$dt" "$pt") (target at most 0.60)"
  eval "rss_$dir=$vm"
done
read -r _ _ sm <<< "$(best_of_three small keys.none "$velotrak")"
echo "search: max RSS 100,000 rides ${sm} KiB, 1,000,000 rides ${rss_big} KiB, 10,000,000 rides ${rss_huge} KiB (target: unchanged, at most 4096)"

# The search really reads every ride: a last ride cut short ends it with the
# report on standard output.
printf '"1-1-91",1,2' >> big/RideInfo.dat
(cd big && "$velotrak" < "$work/keys.none" > "$work/report.txt") || true
if grep -q 'Input past end of file' report.txt; then
  echo "search: read to the end of the file (cut last ride reported)"
else
  echo "search: DID NOT report the cut last ride"
fi
