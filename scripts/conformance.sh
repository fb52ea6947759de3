#!/usr/bin/env bash
# Runs the whole conformance selection (tests/conformance/selection.txt) on the tarvosavm of the
# ci build, JOBS tests at a time (default: the machine's cores). The last line is the totals.
#
#   scripts/conformance.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
vm=build/ci/tarvosavm/tarvosavm/bin/tarvosavm
[ -x "$vm" ] || { echo "build the ci preset first: $vm is missing" >&2; exit 1; }
exec tests/conformance/run.sh "$vm" tests/conformance/selection.txt "${1:-$(nproc)}"
