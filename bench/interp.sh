#!/usr/bin/env bash
# Interpreter benchmark: calls (recursive Fibonacci), double arithmetic over arrays (n-body
# steps, with Newton's root and with Math.sqrt) and allocation (trees and char-array strings),
# each run through our interpreter and beside it on the host JVM with its interpreter only
# (java -Xint), timed inside the process.
# The programs of java/vm/bench need the whole class library (lambdas, streams, collections
# through their interfaces, Math, synchronized collections): they run on tarvosavm itself,
# through the same host Main.
# Usage: bench/interp.sh [runs] [--callgrind]   (a Release tree in build/bench); --callgrind adds
# the instruction count of each run through our interpreter.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
build="build/bench"
programs=("Fib 30" "NBody 100000" "Alloc 200")
vmPrograms=("Streams 500" "NBodyMath 100000" "Collections 500" "Sync 500")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_interp tarvosavm >/dev/null

host="$(mktemp -d)"
trap 'rm -rf "$host"' EXIT
javac --release 8 -nowarn -d "$host" bench/java/bench/*.java bench/java/vm/bench/*.java \
  bench/java/host/Main.java

for p in "${programs[@]}"; do
  # shellcheck disable=SC2086
  echo "tarvosa   $("$build/bench/bench_interp" $p "$runs")"
  # shellcheck disable=SC2086
  echo "java -Xint $(java -Xint -cp "$host" Main $p "$runs")"
done
for p in "${vmPrograms[@]}"; do
  # shellcheck disable=SC2086
  echo "tarvosa   $("$build/tarvosavm/tarvosavm/bin/tarvosavm" -cp "$host" Main $p "$runs")"
  # shellcheck disable=SC2086
  echo "java -Xint $(java -Xint -cp "$host" Main $p "$runs")"
done

if [ "${2:-}" = "--callgrind" ]; then
  # Instructions of one run through our interpreter, less those of a run of size 0 (start-up).
  count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/bench/bench_interp" "$@" 1 \
      2>&1 | sed -n 's/.*Collected : //p'
  }
  countVM() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      "$build/tarvosavm/tarvosavm/bin/tarvosavm" -cp "$host" Main "$@" 1 2>&1 |
      sed -n 's/.*Collected : //p'
  }
  for p in "${programs[@]}"; do
    read -r name size <<<"$p"
    echo "$name $size: $(($(count "$name" "$size") - $(count "$name" 0))) instructions"
  done
  for p in "${vmPrograms[@]}"; do
    read -r name size <<<"$p"
    echo "$name $size: $(($(countVM "$name" "$size") - $(countVM "$name" 0))) instructions"
  done
fi
