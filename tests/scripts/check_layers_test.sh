#!/usr/bin/env bash
# scripts/check-layers refuses each include that breaks the layering when it
# is planted in a copy of src/, and accepts the copy as it is.
#   check_layers_test.sh CHECK SRC
set -euo pipefail
check=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A copy of src/ of its own with `line` added after the first line of
# `file`, checked: the check must refuse it and name the planted include.
# Each case runs in the background; its complaint, if any, goes to a file.
cases=0
expect_refused() {
  local file=$1 line=$2
  cases=$((cases + 1))
  local copy="$work/$cases"
  (
    cp -r "$src" "$copy"
    sed -i "1a $line" "$copy/$file"
    named="$file:2: ${line#\#include }:"
    if output=$("$check" "$copy" 2>&1); then
      echo "accepted: $file: $line"
    elif ! grep -qF "$named" <<<"$output"; then
      echo "refused, but without naming $named"
      echo "$output"
    fi
  ) >"$copy.out" 2>&1 &
}

cp -r "$src" "$work/src"
if ! "$check" "$work/src"; then
  echo "the copy as it is was refused"
  failures=$((failures + 1))
fi

expect_refused app/main_program.cpp '#include "start_up.h"'
expect_refused host/signals.cpp '#include "start_up.h"'
expect_refused console/keyboard.cpp '#include "../host/signals.h"'
expect_refused console/keyboard.cpp '#include <host/signals.h>'
for header in ctime cstdio fstream filesystem thread clocale langinfo.h time.h unistd.h sys/stat.h \
  iostream cstdlib; do
  expect_refused console/keyboard.cpp "#include <$header>"
done
expect_refused tools/command_line.cpp '#include "app/screens.h"'
expect_refused tools/command_line.cpp '#include "host/signals.h"'
expect_refused data/ride_file.cpp '#include "console/keyboard.h"'
expect_refused devices/printer.cpp '#include "console/text_screen.h"'
expect_refused console/keyboard.cpp '#include "devices/printer.h"'
expect_refused host/signals.cpp '#include "app/session.h"'
expect_refused base/requests.cpp '#include "data/ride_file.h"'
expect_refused app/main_program.cpp '#include "velotrak_version.h"'

wait
for ((n = 1; n <= cases; n++)); do
  if [ -s "$work/$n.out" ]; then
    cat "$work/$n.out"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
