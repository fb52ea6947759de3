#!/usr/bin/env bash
# Builder benchmark: wall time and peak memory of tarvosa-builder writing the full rt.jar image.
# Usage: bench/builder.sh [runs]   (builds a Release tree in build/bench; numbers go to stdout)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-3}"
build="build/bench"
deps="${TARVOSA_DEPS:-$HOME/.cache/tarvosa-deps}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tarvosa-builder >/dev/null

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

echo "tarvosa-builder on $deps/jre/rt.jar ($runs runs)"
for i in $(seq "$runs"); do
  /usr/bin/time -f "run $i: %e s wall, %M KB peak resident" \
    "$build/builder/tarvosa-builder" --classpath "$deps/jre/rt.jar" --output "$out" \
    --summary 2>&1 >/dev/null | grep -v "^tarvosa-builder: "
done
"$build/builder/tarvosa-builder" --classpath "$deps/jre/rt.jar" --summary 2>/dev/null
