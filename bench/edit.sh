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
. "$(cd "$(dirname "$0")" && pwd)/rides_timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TMPDIR=$work

make_rides 1000000 BIG.DAT ' \x82t\x82'
make_rides 100000 SMALL.DAT ' \x82t\x82'
printf '#!/bin/sh\nsed -i "2s/ride/Ride/" "$1"\n' > change.sh
chmod +x change.sh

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
