#!/usr/bin/env bash
# Sets up and builds Tarvosa VM, then shows what the runtime can do so far.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
echo
echo "Tarvosa VM cannot run Java programs yet: the class reader and interpreter come later."
echo "Running the runtime core's unit tests instead (object model, errors, printf engine, resources):"
ctest --test-dir build/release --output-on-failure -j "$(nproc)"
