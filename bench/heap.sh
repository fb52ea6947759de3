#!/bin/sh
# Builds and runs the heap benchmark (allocation throughput and latency with the collector at
# work, for heaps 25 to 95 % full) in an optimised build, or with "mark" the time per unit of
# marking a large random graph. Usage: bench/heap.sh [build directory]
# [allocations per level | mark [cycles] [units per step]]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_heap >/dev/null
shift $(( $# > 0 ? 1 : 0 ))
"$build/bench/bench_heap" "$@"
