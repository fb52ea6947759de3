#!/bin/sh
# Runs one Java test program on the VM under test and on the machine's java in the same working
# directory and environment, and compares their standard output and exit codes.
# SAME_AS_JAVA_SKIP, when set, is an extended regular expression: the lines that match it say
# what the VM itself supports and are left out of the comparison.
# Usage: same_as_java.sh JAVA VM CLASSPATH MAIN [ARGUMENT...]
set -u
java="$1"
vm="$2"
classpath="$3"
shift 3
actual=$(mktemp -d)
trap 'rm -rf "$actual"' EXIT

"$java" -cp "$classpath" "$@" >"$actual/java.out" 2>"$actual/java.err"
javaCode=$?
"$vm" -cp "$classpath" "$@" >"$actual/vm.out" 2>"$actual/vm.err"
vmCode=$?

if [ -n "${SAME_AS_JAVA_SKIP:-}" ]; then
  for out in java vm; do
    grep -Ev "$SAME_AS_JAVA_SKIP" "$actual/$out.out" >"$actual/$out.kept"
    mv "$actual/$out.kept" "$actual/$out.out"
  done
fi

status=0
if ! diff -u "$actual/java.out" "$actual/vm.out"; then
  echo "standard output differs (- java, + the VM)"
  status=1
fi
if [ "$javaCode" -ne "$vmCode" ]; then
  echo "exit code $vmCode, java's $javaCode"
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "standard error of the VM:"
  cat "$actual/vm.err"
fi
exit "$status"
