#!/usr/bin/env bash
# velotrak edit of 1,000,000 generated rides with EDITOR=true (the copy made,
# the editor run, the copy found unchanged), against two runs of
# iconv -f CP437 -t UTF-8 over the same file in the same run; a save of the same file (EDITOR changing one ride), for the
# record; and the max RSS of both on 100,000 and 1,000,000 rides, which must
# not grow with the file. Prints figures only; never fails on a time.
#
# Usage: bench/edit.sh [path/to/velotrak]
set -euo pipefail

velotrak=${1:-${VELOTRAK:-$(dirname "$0")/../build/velotrak}}
velotrak=$(realpath "$velotrak")
[[ -x $velotrak ]] || { echo "edit: no velotrak program at $velotrak" >&2; exit 1; }
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TMPDIR=$work

make_rides() {
  awk -v n="$1" 'BEGIN {
    for (i = 0; i < n; i++)
      printf "\"%d-%d-%d\",%.1f,%.1f,%.2f,%.3f,%.2f,\"ride %d \x82t\x82\"\r\n", \
        i % 12 + 1, i % 28 + 1, 1990 + i % 10, 12 + (i % 300) / 10, 1000 + i / 10, \
        5 + (i % 400) / 8, 10 + (i % 900) / 100, 0.5 + (i % 300) / 100, i
  }' > "$2"
}
make_rides 1000000 BIG.DAT
make_rides 100000 SMALL.DAT
printf '#!/bin/sh\nsed -i "2s/ride/Ride/" "$1"\n' > change.sh
chmod +x change.sh

now_ns() { date +%s%N; }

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

iconv_twice() {
  iconv -f CP437 -t UTF-8 BIG.DAT > copy1.txt
  iconv -f CP437 -t UTF-8 BIG.DAT > copy2.txt
}

read -r t_v rss_big < <(EDITOR=true best_of "$velotrak" edit BIG.DAT)
read -r t_i _ < <(best_of bash -c "$(declare -f iconv_twice); iconv_twice")
read -r _ rss_small < <(EDITOR=true best_of "$velotrak" edit SMALL.DAT)
read -r t_s rss_save_big < <(EDITOR=$work/change.sh best_of "$velotrak" edit BIG.DAT)
read -r _ rss_save_small < <(EDITOR=$work/change.sh best_of "$velotrak" edit SMALL.DAT)
ratio=$(awk -v a="$t_v" -v b="$t_i" 'BEGIN { printf "%.2f", a / b }')
echo "edit: 1,000,000 rides, EDITOR=true: velotrak edit ${t_v} s (max RSS ${rss_big} KB)," \
     "two runs of iconv -f CP437 -t UTF-8 ${t_i} s"
echo "edit: time ratio velotrak/iconv twice ${ratio} (target at most 1.00)"
echo "edit: a save of 1,000,000 rides (one changed) ${t_s} s"
echo "edit: max RSS 100,000 rides ${rss_small} KB, 1,000,000 rides ${rss_big} KB;" \
     "saving ${rss_save_small} KB and ${rss_save_big} KB"
