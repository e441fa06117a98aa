#!/usr/bin/env bash
# Printing rides: the P option through the real program, headless, over a
# generated file of 100,000 rides to a file printer (and to a spooler pipe
# into cat), against cat copying the same number of bytes (the printout's
# size) in the same run. Also the terminal bytes that V sends per ride
# screen, taken from the end-to-end test's raw output stream when its binary
# is there. Prints figures only; never fails on a time.
set -euo pipefail

velotrak=${1:-${VELOTRAK:-$(dirname "$0")/../build/velotrak}}
velotrak=$(realpath "$velotrak")
e2e=$(dirname "$velotrak")/tests/e2e/e2e_view_print_test
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Rides as the program writes them; every 50th comment is long enough to be
# moved to its own printed line.
awk -v n=100000 'BEGIN {
  for (i = 0; i < n; i++) {
    c = (i % 50 == 0) ? sprintf("ride %d: a long loop over the hills, back along the river to town", i) \
                      : sprintf("ride %d", i)
    printf "\"%d-%d-%d\",%.1f,%.1f,%.2f,%.3f,%.2f,\"%s\"\r\n", \
      i % 12 + 1, i % 28 + 1, 1990 + i % 10, 12 + (i % 300) / 10, 1000 + i / 10, \
      5 + (i % 400) / 8, 10 + (i % 900) / 100, 0.5 + (i % 300) / 100, c
  }
}' > RideInfo.dat

# P, the answer p and Enter, then Q.
printf 'x pp\rq' > keys.txt

# The fastest of three runs: "elapsed user maxrss". Each run starts from an
# empty printer file (the printer appends).
best_of_three() {
  local best="" line
  for _ in 1 2 3; do
    rm -f out.prn out.cat
    # Elapsed time from a nanosecond clock (time's %e has only 10 ms steps,
    # too coarse for cat); user time and max RSS from time.
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%U %M' -o "$work/run.time" "$@" < "$work/keys.txt" > /dev/null
    end=$(date +%s%N)
    line="$(awk -v n=$((end - start)) 'BEGIN { printf "%.4f", n / 1e9 }') $(tail -n 1 run.time)"
    if [[ -z $best ]] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      best=$line
    fi
  done
  echo "$best"
}

read -r ft fu fm <<< "$(best_of_three env VELOTRAK_PRINTER="$work/out.prn" "$velotrak")"
cp out.prn printout.ref
size=$(wc -c < printout.ref)
lines=$(tr -cd '\n' < printout.ref | wc -c)
read -r pt pu pm <<< "$(best_of_three env VELOTRAK_PRINTER="|cat > $work/out.prn" "$velotrak")"
same=$(cmp -s out.prn printout.ref && echo same || echo DIFFERENT)
read -r ct cu cm <<< "$(best_of_three sh -c "cat '$work/printout.ref' > '$work/out.cat'")"

ratio() { awk -v v="$1" -v a="$2" 'BEGIN { printf "%.2f", (a > 0 ? v / a : 0) }'; }
echo "print: 100,000 rides, printout $size bytes in $lines lines"
echo "print: file printer:  ${ft} s (user ${fu} s), max RSS ${fm} KiB"
echo "print: |cat printer:  ${pt} s (user ${pu} s), max RSS ${pm} KiB, printout $same"
echo "print: cat of $size bytes: ${ct} s (user ${cu} s), max RSS ${cm} KiB"
echo "print: time ratio velotrak/cat $(ratio "$ft" "$ct") (file), $(ratio "$pt" "$ct") (pipe); target within 3x"

if [[ -x $e2e ]]; then
  figure=$("$e2e" --gtest_filter='*ViewRepaintsOnlyTheChangedCellsPerRide*' 2>&1 |
           sed -n 's/.*terminal bytes per ride screen: \([0-9]*\).*/\1/p')
  echo "view: terminal bytes per ride screen (changed cells only): ${figure:-not measured}"
else
  echo "view: terminal bytes per ride screen: not measured ($e2e not built)"
fi
