#!/usr/bin/env bash
# scripts/check-layer-symbols refuses each call against the layering and
# each reading of the clock outside host/, planted as an object in a copy of
# a layer's library, and accepts the libraries as the build made them.
#   check_layer_symbols_test.sh CHECK SRC CXX LIBRARY...
set -euo pipefail
check=$1
src=$2
cxx=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

if ! "$check" "$@"; then
  echo "the libraries as they are were refused"
  failures=$((failures + 1))
fi

# Copies of the libraries with `code` compiled into the one of `layer`: the
# check must refuse them with a message that holds `named`.
cases=0
expect_refused() {
  local layer=$1 named=$2 code=$3
  cases=$((cases + 1))
  local copy="$work/$cases"
  mkdir "$copy"
  for library in "${libraries[@]}"; do cp "$library" "$copy/"; done
  printf '%s\n' "$code" >"$copy/planted.cpp"
  if ! "$cxx" -std=c++20 -I"$src" -c "$copy/planted.cpp" -o "$copy/planted.o" 2>"$copy/compile.log"; then
    echo "the planted code does not compile: $code"
    cat "$copy/compile.log"
    failures=$((failures + 1))
    return
  fi
  ar rc "$copy/libvelotrak_$layer.a" "$copy/planted.o"
  if output=$("$check" "$copy"/libvelotrak_*.a 2>&1); then
    echo "accepted in $layer/: $code"
    failures=$((failures + 1))
  elif ! grep -qF -- "$named" <<<"$output"; then
    echo "refused, but without naming $named:"
    echo "$output"
    failures=$((failures + 1))
  fi
}
libraries=("$@")
set --

expect_refused console 'console/ uses velotrak::signals::wake_fd() of host/' \
  '#include "host/signals.h"
int planted() { return velotrak::signals::wake_fd(); }'
expect_refused data 'data/ uses velotrak::command_table() of tools/' \
  '#include "tools/command_table.h"
int planted() { return static_cast<int>(velotrak::command_table().size()); }'
expect_refused devices 'devices/ uses velotrak::add_rides(velotrak::Session&) of app/' \
  '#include "app/ride_options.h"
void* planted() { return reinterpret_cast<void*>(&velotrak::add_rides); }'
expect_refused base 'base/ uses velotrak::format_number[abi:cxx11](float) of data/' \
  '#include "data/number_text.h"
std::string planted() { return velotrak::format_number(1.5f); }'
expect_refused tools 'tools/ uses velotrak::add_rides(velotrak::Session&) of app/' \
  '#include "app/ride_options.h"
void* planted() { return reinterpret_cast<void*>(&velotrak::add_rides); }'
expect_refused data 'data/ reads the clock: std::chrono::_V2::system_clock::now()' \
  '#include <chrono>
long planted() { return std::chrono::system_clock::now().time_since_epoch().count(); }'
expect_refused console 'console/ reads the clock: std::chrono::_V2::steady_clock::now()' \
  '#include <chrono>
long planted() { return std::chrono::steady_clock::now().time_since_epoch().count(); }'
expect_refused base 'base/ reads the clock: time' \
  '#include <ctime>
long planted() { return std::time(nullptr); }'
expect_refused tools 'tools/ reads the clock: clock_gettime' \
  '#include <time.h>
long planted() { timespec t{}; clock_gettime(CLOCK_REALTIME, &t); return t.tv_sec; }'
expect_refused devices 'devices/ reads the clock: gettimeofday' \
  '#include <sys/time.h>
long planted() { timeval t{}; gettimeofday(&t, nullptr); return t.tv_sec; }'
expect_refused app 'app/ reads the clock: localtime_r' \
  '#include <ctime>
int planted(std::time_t t) { std::tm out{}; return localtime_r(&t, &out)->tm_year; }'
# A duration and calendar arithmetic read no clock.
mkdir "$work/calendar"
for library in "${libraries[@]}"; do cp "$library" "$work/calendar/"; done
printf '%s\n' '#include <chrono>' \
  'long planted(long ms) { using namespace std::chrono;' \
  '  return sys_days{year_month_day{year{2026}, month{6}, day{1}}}.time_since_epoch().count() +' \
  '         duration_cast<seconds>(milliseconds{ms}).count(); }' >"$work/calendar/planted.cpp"
"$cxx" -std=c++20 -c "$work/calendar/planted.cpp" -o "$work/calendar/planted.o"
ar rc "$work/calendar/libvelotrak_data.a" "$work/calendar/planted.o"
if ! "$check" "$work/calendar"/libvelotrak_*.a; then
  echo "calendar arithmetic and durations were refused"
  failures=$((failures + 1))
fi
echo "$cases planted calls, $failures failures"
[ "$failures" -eq 0 ]
