#!/bin/sh
# Builds and runs the thread benchmark: CPU hand-over, uncontended and contended monitors,
# each beside a pthread mutex and condition variable. Runs once pinned to one processor (as the
# VM pins its threads) and once free. Usage: bench/threads.sh [build directory]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_threads >/dev/null
run=$(sed -n 's/^TARVOSA_QEMU_I386:FILEPATH=//p' "$build/CMakeCache.txt")
echo "== pinned to one processor"
taskset -c 0 $run "$build/bench/bench_threads"
echo "== free"
$run "$build/bench/bench_threads"
