#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source, build and script file names its licence in its first two lines,
# so that a file copied out of the tree still says under what terms.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
missing=$(find CMakeLists.txt .ci app bench commands core scripts tests ui -type f \
            \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name CMakeLists.txt \
               -o -path .ci/run \) -print |
          while read -r file; do
            head -n 2 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' ||
              echo "$file"
          done)
if [ -n "$missing" ]; then
  echo "These files lack the line 'SPDX-License-Identifier: GPL-3.0-or-later' at their top:" >&2
  echo "$missing" >&2
  exit 1
fi
