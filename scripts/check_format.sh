#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every tracked C++ source is laid out as .clang-format says; names the files
# that are not, with the command that lays them out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
cd "$root"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! git ls-files -z -- '*.cpp' '*.h' |
    xargs -0 -r -n 16 -P "$jobs" clang-format --dry-run --Werror 2>"$log"; then
  files=$(sed -nE 's/^([^ :]+\.(cpp|h)):[0-9]+:[0-9]+: error:.*/\1/p' "$log" | sort -u)
  if [ -z "$files" ]; then
    cat "$log" >&2
  else
    echo "These files are not laid out as .clang-format says (clang-format -i lays them out):" >&2
    echo "$files" >&2
  fi
  exit 1
fi
# clang-format 14 (Debian 12) writes "struct stat info {};" and 19 (Debian 13)
# "struct stat info{};": the tree writes "= {}", which both leave alone, so
# that a tree laid out here passes there too.
if git grep -n -E 'struct [A-Za-z_]+ [A-Za-z_]+ ?\{\};' -- '*.cpp' '*.h' >"$log"; then
  echo "clang-format 14 and 19 lay these out differently; write \"= {}\" instead:" >&2
  cat "$log" >&2
  exit 1
fi
