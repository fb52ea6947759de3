#!/bin/sh
# Runs one Java test program and compares what it did with the expected files:
#   PREFIX.out      standard output, always compared
#   PREFIX.err      standard error, compared when the file exists, after the mask below
#   PREFIX.errlines an extended regular expression: when the file exists, only the lines of
#                   standard error that match it are compared
#   PREFIX.exit     the exit code when the file exists, else 0
# Exit code 77 without PREFIX.exit: the program skipped itself; its output is shown.
# Usage: run_program.sh PREFIX COMMAND [ARGUMENT...]
set -u
expected="$1"
shift
actual=$(mktemp -d)
trap 'rm -rf "$actual"' EXIT

# What differs from run to run and between builds: addresses (hexadecimal, and in decimal in the
# value column of a stack slot that holds a reference or code), block numbers, thread ids, time
# stamps.
mask() {
  sed -E \
    -e 's/^(.\[[0-9]{4}\](frame| ref ):0x0*[1-9a-fA-F][0-9a-fA-F]*,) *[0-9]+:/\1      ADDR:/' \
    -e 's/^(.\[[0-9]{4}\]frame:0x0+,) *[0-9]+: \[METHOD_CODE\]/\1      ADDR: [METHOD_CODE]/' \
    -e 's/0x0*[1-9a-fA-F][0-9a-fA-F]*/0xADDR/g' \
    -e 's/\[[0-9a-f ]{8}\]$/[ADDR]/' \
    -e 's/\(ch=[0-9]+ idx=[0-9]+/(ch=N idx=N/' \
    -e 's/(System thread ID: )-?[0-9]+/\1TID/' \
    -e 's/^[0-9]{4}\.[0-9]{6} /SSSS.UUUUUU /'
}

"$@" >"$actual/out" 2>"$actual/raw-err"
code=$?
if [ -f "$expected.errlines" ]; then
  grep -a -E -f "$expected.errlines" "$actual/raw-err" | mask >"$actual/err"
else
  mask <"$actual/raw-err" >"$actual/err"
fi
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
elif [ "$status" -ne 0 ] && [ -s "$actual/raw-err" ]; then
  echo "standard error:"
  cat "$actual/raw-err"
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
