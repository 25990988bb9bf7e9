#!/usr/bin/env bash
# Sets up the machine if needed, builds everything with warnings as errors and
# runs every test headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen

cmake -S "$root" -B "$root/build-test" -G Ninja -DCLORVANE_WERROR=ON
cmake --build "$root/build-test" -j "$jobs"
ctest --test-dir "$root/build-test" --output-on-failure -j "$jobs"
