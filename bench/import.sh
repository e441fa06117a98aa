#!/usr/bin/env bash
# Importing a GPX of 1,000,000 points with the real program (velotrak import
# --dry-run, which reads and figures everything and writes nothing), against
# gpsbabel reading the same file (-o unicsv -F /dev/null) in the same run;
# then the same file gzipped. The GPX is made by bench/import_pipeline.
#
# Usage: bench/import.sh [path/to/velotrak]   (import_pipeline is looked for
# in bench/ beside it, as bench/run builds them)
# Prints the best of RUNS (3) wall times, the ratio and the max RSS of
# each. Never fails on a time.
set -euo pipefail

velotrak=${1:-$(dirname "$0")/../build-bench/velotrak}
velotrak=$(realpath "$velotrak")
pipeline=$(dirname "$velotrak")/bench/import_pipeline
runs=${RUNS:-3}
points=${POINTS:-1000000}
[ -x "$velotrak" ] || { echo "import.sh: no velotrak at $velotrak" >&2; exit 2; }
[ -x "$pipeline" ] || { echo "import.sh: no import_pipeline at $pipeline" >&2; exit 2; }
command -v gpsbabel >/dev/null || { echo "import.sh: gpsbabel is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gpx="$work/ride.gpx"
"$pipeline" generate "$gpx" "$points"
gzip -1 -k "$gpx"
size=$(stat -c %s "$gpx")

now_ns() { date +%s%N; }

# Best wall time in seconds of `runs` runs of a command, and the max RSS
# (KB) of the slowest of them: "seconds kilobytes".
best_of() {
  local best="" rss=0 t0 t1 dt r
  for _ in $(seq "$runs"); do
    t0=$(now_ns)
    /usr/bin/time -o "$work/rss" -f '%M' "$@" > "$work/out" 2>&1 ||
      { echo "import.sh: failed: $*" >&2; cat "$work/out" >&2; exit 1; }
    t1=$(now_ns)
    r=$(tail -1 "$work/rss")
    [ "$r" -gt "$rss" ] && rss=$r
    dt=$((t1 - t0))
    if [ -z "$best" ] || [ "$dt" -lt "$best" ]; then best=$dt; fi
  done
  awk -v ns="$best" -v rss="$rss" 'BEGIN { printf "%.3f %s\n", ns / 1e9, rss }'
}

printf 'GPX of %d points, %d bytes; best of %d runs\n' "$points" "$size" "$runs"
read -r t_v rss_v < <(best_of "$velotrak" import --dry-run --file "$work/none.dat" "$gpx")
head -1 "$work/out" | sed 's/^/  import says: /'
read -r t_g rss_g < <(best_of gpsbabel -i gpx -f "$gpx" -o unicsv -F /dev/null)
read -r t_z rss_z < <(best_of "$velotrak" import --dry-run --file "$work/none.dat" "$gpx.gz")
limit_kb=$(( (2 * size + 32 * 1024 * 1024) / 1024 ))
ratio=$(awk -v a="$t_v" -v b="$t_g" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')
printf '  import   %ss  max RSS %s KB\n' "$t_v" "$rss_v"
printf '  gpsbabel %ss  max RSS %s KB\n' "$t_g" "$rss_g"
printf '  ratio import/gpsbabel %s (target: at most 1)\n' "$ratio"
printf '  max RSS limit (2 x file + 32 MiB) %s KB\n' "$limit_kb"
printf '  gzipped file: import %ss  max RSS %s KB\n' "$t_z" "$rss_z"
