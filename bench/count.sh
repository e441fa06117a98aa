#!/usr/bin/env bash
# Counting rides (option T) on large data files through the real program,
# run headless, against `wc -l` on the same files in the same run; and the
# directory listing of option C on a directory of 10,000 entries.
#
# Usage: bench/count.sh [path/to/velotrak]
# Prints times (best of a few runs), the ratio to wc -l and the peak RSS.
# Never fails on a time.
set -euo pipefail

velotrak=${1:-${VELOTRAK:-$(dirname "$0")/../build/velotrak}}
velotrak=$(realpath "$velotrak")
runs=${RUNS:-5}
[ -x "$velotrak" ] || { echo "count.sh: no velotrak binary at $velotrak" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Ride lines as option A writes them, about 46 bytes with CR LF (the
# example ride of the format, its odometer counting up).
make_rides() {  # name count
  awk -v n="$2" 'BEGIN { for (i = 0; i < n; i++)
    printf "\"6-12-91\",25.5,%d.5,20.25,12.5,1.5,\"Sunny\"\r\n", 1000 + i % 9000 }' > "$1"
}
make_rides SMALL.DAT 100000
make_rides BIG.DAT 1000000
make_rides HUGE.DAT 10000000

now_ns() { date +%s%N; }

# Best wall time in seconds of `runs` runs of a command with standard input
# from a file, and the peak RSS (KB) of the last run: "seconds kilobytes".
best_of() {  # input command...
  local input=$1; shift
  local best="" t0 t1 dt rss
  for _ in $(seq "$runs"); do
    t0=$(now_ns)
    /usr/bin/time -o "$work/rss" -f '%M' "$@" < "$input" > /dev/null 2>&1
    rss=$(tail -1 "$work/rss")
    t1=$(now_ns)
    dt=$((t1 - t0))
    if [ -z "$best" ] || [ "$dt" -lt "$best" ]; then best=$dt; fi
  done
  awk -v ns="$best" -v rss="$rss" 'BEGIN { printf "%.4f %s\n", ns / 1e9, rss }'
}

echo "count rides (T) against wc -l, best of $runs runs"
rss_all=()
last_ratio=n/a
for f in SMALL.DAT BIG.DAT HUGE.DAT; do
  # Headless keys: x ends the title screen (and is no option), t counts,
  # the name and Enter, a key for the pause, q quits.
  printf 'x t%s\r q' "$f" > "keys.$f"
  before=$(cksum < "$f")
  "$velotrak" < "keys.$f" > /dev/null 2>&1 || { echo "count.sh: velotrak failed on $f" >&2; exit 1; }
  [ "$(cksum < "$f")" = "$before" ] || { echo "count.sh: $f changed" >&2; exit 1; }
  lines=$(wc -l < "$f")
  read -r t_v rss_v < <(best_of "keys.$f" "$velotrak")
  read -r t_w rss_w < <(best_of /dev/null wc -l "$f")
  ratio=$(awk -v a="$t_v" -v b="$t_w" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')
  printf '  %-9s %8d rides  velotrak %ss (max RSS %s KB)  wc -l %ss (max RSS %s KB)  ratio %s\n' \
    "$f" "$lines" "$t_v" "$rss_v" "$t_w" "$rss_w" "$ratio"
  rss_all+=("$rss_v")
  last_ratio=$ratio
done
echo "  T on 10,000,000 rides / wc -l: $last_ratio (target at most 0.80)"
echo "  max RSS 100,000 / 1,000,000 / 10,000,000 rides: ${rss_all[*]} KB (target: unchanged, at most 4096)"

# Program start and end alone, for scale.
printf 'q' > keys.quit
read -r t_q rss_q < <(best_of keys.quit "$velotrak")
printf '  start and quit alone: %ss (max RSS %s KB)\n' "$t_q" "$rss_q"

echo "listing of 10,000 entries (C, then Enter for the default file)"
mkdir listing
(cd listing && seq -f 'R%05g.DAT' 1 10000 | xargs touch)
printf 'x c\r q' > keys.listing
read -r t_l rss_l < <(cd listing && best_of ../keys.listing "$velotrak")
read -r t_ls rss_ls < <(cd listing && best_of /dev/null ls -f -1)
printf '  velotrak C %ss (max RSS %s KB)  ls -f %ss\n' "$t_l" "$rss_l" "$t_ls"
