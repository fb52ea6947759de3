#!/usr/bin/env bash
# Sets up and builds Tarvosa VM, then shows what exists so far: the builder turns OpenJDK 8's
# class library into the VM's built-in image, and the runtime core's tests run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release

deps="${TARVOSA_DEPS:-$HOME/.cache/tarvosa-deps}"
builder=build/release/builder/tarvosa-builder
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo
echo "== The builder writes the built-in image of the class library (rt.jar):"
"$builder" --classpath "$deps/jre/rt.jar" --output "$out" --summary 2>/dev/null
echo "(findings are classes whose layout the VM's own versions of Class, Thread and Throwable will fix;"
echo " 'tarvosa-builder --verbose' lists them)"
echo
echo "== One image class decoded back from its compact form (java/lang/Runnable):"
"$builder" --classpath "$deps/jre/rt.jar" --output "$out" --dump java/lang/Runnable 2>/dev/null | sed -n 1,30p
echo
echo "Tarvosa VM cannot run Java programs yet: the interpreter and start-up come in later issues."
echo "== The runtime core's tests (heap, errors, printf engine, resources, threads, scheduler, monitors):"
ctest --test-dir build/release -j "$(nproc)" 2>&1 | tail -n 3
