#!/usr/bin/env bash
# Runs the VM with the test agent and checks the run: the agent's record against the expected
# one, the exit code, and the lines standard error must contain.
# Usage: run_agent.sh EXPECTED_RECORD EXPECTED_EXIT STDERR_LINES COMMAND...
#   EXPECTED_RECORD  the record the agent must write ("-": none is compared)
#   STDERR_LINES     a file of lines that must appear in standard error ("-": none)
#   COMMAND          the VM's command line; @RECORD@ in it is replaced by the record's path
set -u
expected="$1"
wantExit="$2"
wantErr="$3"
shift 3
actual=$(mktemp -d)
trap 'rm -rf "$actual"' EXIT

command=()
for argument in "$@"; do
  command+=("${argument//@RECORD@/$actual/record}")
done
"${command[@]}" >"$actual/out" 2>"$actual/err"
code=$?

status=0
if [ "$expected" != "-" ] && ! diff -u "$expected" "$actual/record"; then
  echo "the agent's record differs (- expected, + actual)"
  status=1
fi
if [ "$wantErr" != "-" ]; then
  while IFS= read -r line; do
    if ! grep -qF -- "$line" "$actual/err"; then
      echo "standard error lacks: $line"
      status=1
    fi
  done <"$wantErr"
fi
if [ "$code" -ne "$wantExit" ]; then
  echo "exit code $code, expected $wantExit"
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "standard output:"
  cat "$actual/out"
  echo "standard error:"
  cat "$actual/err"
fi
exit "$status"
