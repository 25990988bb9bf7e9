# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the test scripts that must run a program as an ordinary user, on
# whom file modes bind: "${as_user[@]}" COMMAND... runs COMMAND as uid and gid
# 65534 with no groups when this script runs as root, and as this user
# otherwise.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
