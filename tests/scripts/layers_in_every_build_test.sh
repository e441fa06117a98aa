#!/usr/bin/env bash
# Every build checks the layers, with the tests and without them (as
# scripts/run and packagers build): a copy of the tree with a call from
# console/ into host/, a clock read in data/ and an include of an operating
# system header spelled %:include in devices/ fails to build in both
# settings, the build naming each.
#   layers_in_every_build_test.sh TREE
set -euo pipefail
tree=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tree"
tar -C "$tree" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/tree" -xf -
# New files, which the build's globs take in.
cd "$work/tree/src"
cat >console/planted.cpp <<'PLANTED'
#include "host/signals.h"
int planted_in_console() { return velotrak::signals::wake_fd(); }
PLANTED
cat >data/planted.cpp <<'PLANTED'
#include <chrono>
long planted_in_data() { return std::chrono::system_clock::now().time_since_epoch().count(); }
PLANTED
printf '// planted\n%%:include <unistd.h>\n' >devices/planted.cpp

failures=0
for tests in OFF ON; do
  build="$work/build-$tests"
  cmake -S "$work/tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
    -DVELOTRAK_TESTS=$tests >"$work/configure-$tests.log" 2>&1 ||
    { cat "$work/configure-$tests.log"; exit 1; }
  if ninja -C "$build" -k 0 -j "${VELOTRAK_JOBS:-2}" layer_symbols layer_includes \
    >"$work/build-$tests.log" 2>&1; then
    echo "VELOTRAK_TESTS=$tests: the build took the planted calls"
    failures=$((failures + 1))
  fi
  for named in 'console/ uses velotrak::signals::wake_fd() of host/' \
    'data/ reads the clock: std::chrono::_V2::system_clock::now()' \
    'devices/planted.cpp:2: <unistd.h>: only host/ and the root reach <unistd.h>'; do
    if ! grep -qF -- "$named" "$work/build-$tests.log"; then
      echo "VELOTRAK_TESTS=$tests: the build does not say: $named"
      failures=$((failures + 1))
    fi
  done
  [ "$failures" -eq 0 ] || tail -n 30 "$work/build-$tests.log"
done
[ "$failures" -eq 0 ]
