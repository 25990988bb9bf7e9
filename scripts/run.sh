#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up the machine if needed, builds Clorvane and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCLORVANE_BUILD_TESTS=OFF -DCLORVANE_BUILD_BENCHMARKS=OFF >/dev/null
# Everything the build makes, so that `cmake --install build` works after it.
cmake --build "$root/build" -j "$jobs"
exec "$root/build/app/clorvane" "$@"
