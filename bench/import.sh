#!/usr/bin/env bash
# The import on generated recordings with the real program, each figure
# the best of RUNS (3) runs, with the max RSS of the runs:
# 1. a folder of COUNT (1,000) recordings (GPX, TCX and FIT activities in
#    turn, every other one gzipped, in folders below folders) imported into
#    a data file of 100,000 rides (a fresh copy for every run);
# 2. the FIT activities of that folder, plain: velotrak import --dry-run
#    against gpsbabel reading the same files (-i garmin_fit -o unicsv
#    -F /dev/null), in the same run;
# 3. a GPX of 1,000,000 points, plain and gzipped, against gpsbabel;
# 4. the search for the same ride within one import: COPIES (20,000)
#    copies of one recording against as many different ones (--dry-run),
#    whose ratio stays near 1 when the search is linear in the copies.
# The files are made by bench/import_pipeline.
#
# Usage: bench/import.sh [path/to/velotrak]   (import_pipeline is looked for
# in bench/ beside it, as bench/run builds them)
# Prints times, ratios and max RSS; never fails on a time.
set -euo pipefail

velotrak=${1:-$(dirname "$0")/../build-bench/velotrak}
velotrak=$(realpath "$velotrak")
pipeline=$(dirname "$velotrak")/bench/import_pipeline
runs=${RUNS:-3}
count=${COUNT:-1000}
points=${POINTS:-1000000}
[ -x "$velotrak" ] || { echo "import.sh: no velotrak at $velotrak" >&2; exit 2; }
[ -x "$pipeline" ] || { echo "import.sh: no import_pipeline at $pipeline" >&2; exit 2; }
command -v gpsbabel >/dev/null || { echo "import.sh: gpsbabel is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC

now_ns() { date +%s%N; }

# Best wall time in seconds of `runs` runs of a command, and the largest
# max RSS (KB) of them: "seconds kilobytes". With PREPARE set, that command
# runs before each run, outside the time.
best_of() {
  local best="" rss=0 t0 t1 dt r
  for _ in $(seq "$runs"); do
    [ -n "${PREPARE:-}" ] && eval "$PREPARE"
    t0=$(now_ns)
    /usr/bin/time -o "$work/rss" -f '%M' "$@" > "$work/out" 2>&1 ||
      { [ "${ALLOW_FAILURE:-}" = 1 ] || { echo "import.sh: failed: $*" >&2; cat "$work/out" >&2; exit 1; }; }
    t1=$(now_ns)
    r=$(tail -1 "$work/rss")
    [ "$r" -gt "$rss" ] && rss=$r
    dt=$((t1 - t0))
    if [ -z "$best" ] || [ "$dt" -lt "$best" ]; then best=$dt; fi
  done
  awk -v ns="$best" -v rss="$rss" 'BEGIN { printf "%.3f %s\n", ns / 1e9, rss }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "n/a" }'; }
under_16_mib() { [ "$1" -le 16384 ] && echo "under 16 MiB" || echo "OVER 16 MiB"; }

"$pipeline" folder "$work/folder" "$count"
"$pipeline" rides "$work/rides.dat" 100000
folder_mb=$(du -sm "$work/folder/rides" | cut -f1)
fit_files=("$work"/folder/fit/*.fit)

printf 'Folder of %d recordings (%d MB; %d FIT activities among them) into 100,000 rides; best of %d runs\n' \
  "$count" "$folder_mb" "${#fit_files[@]}" "$runs"
read -r t_i rss_i < <(PREPARE='cp "$work/rides.dat" "$work/data.dat"' \
  best_of "$velotrak" import --file "$work/data.dat" "$work/folder/rides")
tail -1 "$work/out" | sed 's/^/  import says: /'
printf '  import   %ss  max RSS %s KB (%s)\n' "$t_i" "$rss_i" "$(under_16_mib "$rss_i")"

printf 'The same %d FIT activities, plain: velotrak against gpsbabel\n' "${#fit_files[@]}"
read -r t_f rss_f < <(best_of "$velotrak" import --dry-run --file "$work/none.dat" "$work/folder/fit")
gpsbabel_inputs=()
for f in "${fit_files[@]}"; do gpsbabel_inputs+=(-f "$f"); done
read -r t_g rss_g < <(best_of gpsbabel -i garmin_fit "${gpsbabel_inputs[@]}" -o unicsv -F /dev/null)
printf '  velotrak %ss  max RSS %s KB (%s)\n' "$t_f" "$rss_f" "$(under_16_mib "$rss_f")"
printf '  gpsbabel %ss  max RSS %s KB\n' "$t_g" "$rss_g"
printf '  gpsbabel/velotrak %s (target: at least 5)\n' "$(ratio "$t_g" "$t_f")"

gpx="$work/ride.gpx"
"$pipeline" gpx "$gpx" "$points"
gzip -1 -k "$gpx"
size=$(stat -c %s "$gpx")
printf 'GPX of %d points, %d bytes\n' "$points" "$size"
read -r t_v rss_v < <(best_of "$velotrak" import --dry-run --file "$work/none.dat" "$gpx")
read -r t_gg rss_gg < <(best_of gpsbabel -i gpx -f "$gpx" -o unicsv -F /dev/null)
read -r t_z rss_z < <(best_of "$velotrak" import --dry-run --file "$work/none.dat" "$gpx.gz")
printf '  velotrak %ss  max RSS %s KB (%s)\n' "$t_v" "$rss_v" "$(under_16_mib "$rss_v")"
printf '  gpsbabel %ss  max RSS %s KB\n' "$t_gg" "$rss_gg"
printf '  gpsbabel/velotrak %s\n' "$(ratio "$t_gg" "$t_v")"
printf '  gzipped: velotrak %ss  max RSS %s KB (%s)\n' "$t_z" "$rss_z" "$(under_16_mib "$rss_z")"

printf 'The same ride within one import: %d copies of one recording against %d different ones\n' \
  "${COPIES:-20000}" "${COPIES:-20000}"
"$pipeline" copies "$work/copies" "${COPIES:-20000}"
"$pipeline" folder "$work/different" "${COPIES:-20000}" 60
rm -rf "$work/different/fit"
read -r t_c rss_c < <(best_of "$velotrak" import --dry-run --file "$work/none.dat" "$work/copies")
tail -1 "$work/out" | sed 's/^/  copies say: /'
read -r t_d rss_d < <(best_of "$velotrak" import --dry-run --file "$work/none.dat" "$work/different")
tail -1 "$work/out" | sed 's/^/  different ones say: /'
printf '  copies %ss (max RSS %s KB), different %ss (max RSS %s KB), copies/different %s\n' \
  "$t_c" "$rss_c" "$t_d" "$rss_d" "$(ratio "$t_c" "$t_d")"
