#!/usr/bin/env bash
# Interpreter benchmark: calls (recursive Fibonacci), double arithmetic over arrays (n-body
# steps) and allocation (trees and char-array strings), each run through our interpreter and
# beside it on the host JVM with its interpreter only (java -Xint), timed inside the process.
# Usage: bench/interp.sh [runs] [--callgrind]   (a Release tree in build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
build="build/bench"
programs=("Fib 30" "NBody 100000" "Alloc 200")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_interp >/dev/null

host="$(mktemp -d)"
trap 'rm -rf "$host"' EXIT
javac --release 8 -nowarn -d "$host" bench/java/bench/*.java bench/java/host/Main.java

for p in "${programs[@]}"; do
  # shellcheck disable=SC2086
  echo "tarvosa   $("$build/bench/bench_interp" $p "$runs")"
  # shellcheck disable=SC2086
  echo "java -Xint $(java -Xint -cp "$host" Main $p "$runs")"
done

if [ "${2:-}" = "--callgrind" ]; then
  # Instructions of one run of each program through our interpreter (start-up included).
  for p in "${programs[@]}"; do
    # shellcheck disable=SC2086
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/bench/bench_interp" $p 1 \
      2>&1 | sed -n "s/.*Collected : /$p instructions: /p"
  done
fi
