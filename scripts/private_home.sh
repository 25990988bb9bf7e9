# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that start programs which are not ours (Xvfb, weston,
# lintian, the validators): "private_home DIR" makes a home and the XDG config,
# data, state, cache and runtime folders under DIR, owner-only, and exports
# them, so that whatever those programs keep for the user (a font cache written
# when the system's is out of date, say) lands in DIR and never in the real
# home. DIR is the caller's to remove.
private_home() {
  local dir=$1
  mkdir -p -m 700 "$dir/home" "$dir/home/.config" "$dir/home/.local" "$dir/home/.local/share" \
    "$dir/home/.local/state" "$dir/home/.cache" "$dir/runtime"
  export HOME=$dir/home
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
  export XDG_STATE_HOME=$HOME/.local/state XDG_CACHE_HOME=$HOME/.cache
  export XDG_RUNTIME_DIR=$dir/runtime
}
