# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the other scripts: how many compile or test jobs run at once. One
# per processor, at most 8 since the machine may be shared; CLORVANE_JOBS
# overrides it.
cores=$(nproc)
jobs=${CLORVANE_JOBS:-$((cores < 8 ? cores : 8))}
