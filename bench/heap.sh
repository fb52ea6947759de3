#!/bin/sh
# Builds and runs the heap benchmark (allocation throughput and latency with the collector at
# work, for heaps 25 to 95 % full) in an optimised build. Usage: bench/heap.sh [build directory]
# [allocations per level]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_heap >/dev/null
"$build/bench/bench_heap" ${2:-}
