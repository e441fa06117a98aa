#!/usr/bin/env bash
# The diagram of the layers in each DOCUMENT is cmake/layers.txt's arrows:
# its lines, each indented by four blanks, one after the other.
#   layers_diagram_test.sh TABLE DOCUMENT...
set -euo pipefail
table=$1
shift
diagram=$(grep -v '^#' "$table" | sed 's/^/    /')
failures=0
for document in "$@"; do
  if ! grep -qzF -- "$diagram" "$document"; then
    echo "$document does not show the layers as $table draws them:"
    echo "$diagram"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
