#!/usr/bin/env bash
# scripts/check-layers refuses each include that breaks the layering when it
# is planted in a copy of the tree, however it is spelled, and accepts the
# copy as it is.
#   check_layers_test.sh CHECK TREE
set -euo pipefail
check=$1
tree=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
mkdir "$work/tree"
cp -r "$tree/src" "$tree/cmake" "$work/tree/"

# A copy of src/ of its own with `file` (new) holding a comment line and
# `line`, that file checked: the check must refuse it and name the include
# (`named`, by default the line's include at line 2). Each case runs in the
# background; its complaint, if any, goes to a file.
cases=0
expect_refused() {
  local file=$1 line=$2 named=${3:-}
  [ -n "$named" ] || named="$file:2: ${line#\#include }:"
  cases=$((cases + 1))
  local copy="$work/$cases"
  (
    mkdir "$copy"
    cp -r "$work/tree/src" "$work/tree/cmake" "$copy/"
    printf '// planted\n%s\n' "$line" >"$copy/src/$file"
    if output=$("$check" "$copy" "$file" 2>&1); then
      echo "accepted: $file: $line"
    elif ! grep -qF -- "$named" <<<"$output"; then
      echo "refused, but without naming $named"
      echo "$output"
    fi
  ) >"$copy.out" 2>&1 &
}

if ! "$check" "$work/tree"; then
  echo "the copy as it is was refused"
  failures=$((failures + 1))
fi

expect_refused app/planted.cpp '#include "start_up.h"'
expect_refused host/planted.cpp '#include "start_up.h"'
expect_refused planted.cpp '#include "nowhere/signals.h"'
expect_refused console/planted.cpp '#include "../host/signals.h"'
expect_refused console/planted.cpp '#include <host/signals.h>'
for header in ctime cstdio fstream filesystem thread clocale langinfo.h time.h unistd.h sys/stat.h \
  iostream cstdlib; do
  expect_refused console/planted.cpp "#include <$header>"
done
# The spellings the preprocessor takes as an include, each one refused.
expect_refused data/planted.cpp '#/**/include <unistd.h>' 'data/planted.cpp:2: <unistd.h>:'
expect_refused data/planted.cpp '%:include <unistd.h>' 'data/planted.cpp:2: <unistd.h>:'
expect_refused data/planted.cpp '/**/ #include <unistd.h>' 'data/planted.cpp:2: <unistd.h>:'
expect_refused data/planted.cpp $'#\\\ninclude <unistd.h>' 'data/planted.cpp:3: <unistd.h>:'
expect_refused data/planted.cpp '#  include "tools/ride_reading.h"' 'data/planted.cpp:2: "tools/ride_reading.h":'
expect_refused data/planted.cpp '#define PLANTED <unistd.h>
#include PLANTED' 'data/planted.cpp:3: <unistd.h>:'
# In a header: the header's layer is what counts.
expect_refused data/planted.h '#include <fstream>'
expect_refused tools/planted.cpp '#include "app/screens.h"'
expect_refused tools/planted.cpp '#include "host/signals.h"'
expect_refused data/planted.cpp '#include "console/keyboard.h"'
expect_refused devices/planted.cpp '#include "console/text_screen.h"'
expect_refused console/planted.cpp '#include "devices/printer.h"'
expect_refused host/planted.cpp '#include "app/session.h"'
expect_refused base/planted.cpp '#include "data/ride_file.h"'
expect_refused app/planted.cpp '#include "velotrak_version.h"'

wait
for ((n = 1; n <= cases; n++)); do
  if [ -s "$work/$n.out" ]; then
    cat "$work/$n.out"
    failures=$((failures + 1))
  fi
done
echo "$cases planted includes, $failures failures"
[ "$failures" -eq 0 ]
