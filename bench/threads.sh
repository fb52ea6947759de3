#!/bin/sh
# Builds and runs the thread benchmark: CPU hand-over, uncontended and contended monitors,
# each beside a pthread mutex and condition variable. Runs once pinned to one processor (as the
# VM pins its threads) and once free. Usage: bench/threads.sh [build directory]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_threads >/dev/null
echo "== pinned to one processor"
taskset -c 0 "$build/bench/bench_threads"
echo "== free"
"$build/bench/bench_threads"
