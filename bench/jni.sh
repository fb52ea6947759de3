#!/usr/bin/env bash
# JNI benchmark: a Java->native->CallIntMethod round trip and a 4 KiB GetIntArrayRegion, each
# timed inside the process by the interpreter benchmark's host driver (java/host/Main.java) on
# tarvosavm and beside it on the host JVM with its interpreter only (java -Xint).
# Usage: bench/jni.sh [runs]   (a Release tree in build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
build="build/bench"
programs=("JniCall 1000000" "JniRegion 1000000")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tarvosavm >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
javac --release 8 -nowarn -d "$work" bench/java/jni/bench/*.java bench/java/host/Main.java
jdk="$(sed -n 's/^TARVOSA_DEPS:PATH=//p' "$build/CMakeCache.txt")/src/jdk/src"
cc -O2 -shared -fPIC -I"$jdk/share/javavm/export" -I"$jdk/solaris/javavm/export" \
  -o "$work/libjnibench.so" bench/native/jni_bench.c

for p in "${programs[@]}"; do
  # shellcheck disable=SC2086
  echo "tarvosa   $("$build/tarvosavm/tarvosavm/bin/tarvosavm" -Djava.library.path="$work" \
    -cp "$work" Main $p "$runs")"
  # shellcheck disable=SC2086
  echo "java -Xint $(java -Xint -Djava.library.path="$work" -cp "$work" Main $p "$runs")"
done
