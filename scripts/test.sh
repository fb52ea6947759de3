#!/usr/bin/env bash
# Sets everything up, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
preset="${TARVOSA_PRESET:-ci}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" --output-on-failure -j "$(nproc)"

# The heap tests once more in the collector stress build: every allocation completes a cycle
# and the heap is checked after every mark and sweep.
cmake --preset stress >/dev/null
cmake --build --preset stress
ctest --preset stress --output-on-failure -j "$(nproc)"
