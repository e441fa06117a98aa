# Sourced by the whole-program benchmarks over generated data files
# (stats.sh, check.sh, edit.sh): the rides they read and the timing of one
# command. Expects $work (a scratch folder) and $runs.

# `n` rides as the program writes them into FILE, dated over ten years in
# date order within each year (the odometer rises), with figures that agree
# (the average is distance / time, the maximum above it), so that check
# finds nothing; each comment "ride I" followed by SUFFIX (bytes, as awk's
# printf takes them).
make_rides() {  # n file [suffix]
  awk -v n="$1" -v suffix="${3:-}" 'BEGIN {
    for (i = 0; i < n; i++) {
      distance = sprintf("%.2f", 5 + (i % 400) / 8)
      time = sprintf("%.2f", 0.5 + (i % 300) / 100)
      average = distance / time
      printf "\"%d-%d-%d\",%.1f,%.1f,%s,%.3f,%s,\"ride %d%s\"\r\n", \
        i % 12 + 1, i % 28 + 1, 1990 + i % 10, average + (i % 300) / 10, 1000 + i / 10, \
        distance, average, time, i, suffix
    }
  }' > "$2"
}

now_ns() { date +%s%N; }

# Best wall time in seconds of `runs` runs, and the max RSS (KB) of the
# last: "seconds kilobytes". A command that fails ends the benchmark.
best_of() {
  local best="" t0 t1 dt
  for _ in $(seq "$runs"); do
    t0=$(now_ns)
    /usr/bin/time -o "$work/rss" -f '%M' "$@" > /dev/null
    t1=$(now_ns)
    dt=$((t1 - t0))
    if [ -z "$best" ] || [ "$dt" -lt "$best" ]; then best=$dt; fi
  done
  awk -v ns="$best" -v rss="$(tail -1 "$work/rss")" 'BEGIN { printf "%.4f %s\n", ns / 1e9, rss }'
}
