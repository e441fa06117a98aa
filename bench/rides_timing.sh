# Sourced by the whole-program benchmarks over generated data files
# (stats.sh, check.sh, edit.sh): the rides they read and the timing of one
# command. Expects $work (a scratch folder) and $runs.

# `n` rides as the program writes them into FILE, dated over ten years in
# date order within each year (the odometer rises), so that check finds
# nothing; each comment "ride I" followed by SUFFIX (bytes, as awk's printf
# takes them).
make_rides() {  # n file [suffix]
  awk -v n="$1" -v suffix="${3:-}" 'BEGIN {
    for (i = 0; i < n; i++)
      printf "\"%d-%d-%d\",%.1f,%.1f,%.2f,%.3f,%.2f,\"ride %d%s\"\r\n", \
        i % 12 + 1, i % 28 + 1, 1990 + i % 10, 12 + (i % 300) / 10, 1000 + i / 10, \
        5 + (i % 400) / 8, 10 + (i % 900) / 100, 0.5 + (i % 300) / 100, i, suffix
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
