#!/bin/sh
# Runs one Java test program and compares what it did with the expected files:
#   PREFIX.out   standard output, always compared
#   PREFIX.err   standard error, compared when the file exists
#   PREFIX.exit  the exit code when the file exists, else 0
# Exit code 77 without PREFIX.exit: the program skipped itself; its output is shown.
# Usage: run_program.sh PREFIX COMMAND [ARGUMENT...]
set -u
expected="$1"
shift
actual=$(mktemp -d)
trap 'rm -rf "$actual"' EXIT

"$@" >"$actual/out" 2>"$actual/err"
code=$?
# A program that cannot run here says why and exits with 77, which CTest counts as skipped.
if [ "$code" -eq 77 ] && [ ! -f "$expected.exit" ]; then
  cat "$actual/out"
  exit 77
fi

status=0
if ! diff -u "$expected.out" "$actual/out"; then
  echo "standard output differs (- expected, + actual)"
  status=1
fi
if [ -f "$expected.err" ]; then
  if ! diff -u "$expected.err" "$actual/err"; then
    echo "standard error differs (- expected, + actual)"
    status=1
  fi
elif [ "$status" -ne 0 ] && [ -s "$actual/err" ]; then
  echo "standard error:"
  cat "$actual/err"
fi
want=0
if [ -f "$expected.exit" ]; then
  want=$(cat "$expected.exit")
fi
if [ "$code" -ne "$want" ]; then
  echo "exit code $code, expected $want"
  status=1
fi
exit "$status"
