#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The summary of a scripts/test.sh run stopped before the tests phase (here in
# setup, by a setup.sh that fails as on a machine that lacks a package) says
# that no test ran, never "Skipped: none", and ends with FAILED.
# Usage: check_test_summary.sh <scripts folder>
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/scripts"
cp "$scripts/test.sh" "$scripts/jobs.sh" "$work/scripts/"
cat >"$work/scripts/setup.sh" <<'FAKE'
echo "These Debian packages are missing: jq" >&2
exit 1
FAKE
status=0
bash "$work/scripts/test.sh" >"$work/output" 2>&1 || status=$?
fail() {
  echo "test.sh stopped in setup: $*"
  sed 's/^/  said: /' "$work/output"
  exit 1
}
[ "$status" -ne 0 ] || fail "it ended with status 0"
grep -qx "Skipped: none" "$work/output" && fail "its summary says that no test was skipped"
grep -qx "Skipped: every test; the run stopped before the tests phase." "$work/output" ||
  fail "its summary does not say that no test ran"
[[ "$(tail -n 1 "$work/output")" == "test.sh: FAILED in the setup phase (status 1), after "* ]] ||
  fail "its last line does not say FAILED in the setup phase"
echo "test.sh stopped in setup: the summary says no test ran"
