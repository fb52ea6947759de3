#!/usr/bin/env bash
# Sets everything up, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/lint.sh --sources

# The ordinary build, with assertions. Its tests place the low region above 2 GB (the test
# preset's environment), so a word sign-extended to 64 bits faults instead of aliasing.
cmake --preset ci >/dev/null
cmake --build --preset ci
# The layer order, over the objects just built.
scripts/lint.sh --layers build/ci
ctest --preset ci -j "$(nproc)"

# Every suite once more in the stress build: AddressSanitizer and UndefinedBehaviorSanitizer,
# and a collection cycle completed at every allocation with the heap checked after it.
cmake --preset stress >/dev/null
cmake --build --preset stress
ctest --preset stress -j "$(nproc)"
