#!/bin/sh
# Any -Xss ends in a run or a clear error, never a crash: below the smallest native stack the
# launcher refuses it, a stack no larger than the reserve below its limit fails start-up with a
# stack overflow, a size between fails or runs (where depends on the build's frames) and a
# larger one runs. The program recurses without end, plainly and through reflection, on the main
# thread and on a thread that asks for the smallest stack: each ends in StackOverflowError.
# Usage: small_stacks.sh VM CLASSES
set -u
vm=$1 classes=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
ran="main thread: java.lang.StackOverflowError
main thread through reflection: java.lang.StackOverflowError
thread of the smallest stack: java.lang.StackOverflowError
and through reflection: java.lang.StackOverflowError"

# outcome SIZE: refused, failed (the VM's error or an uncaught Java error, such as a stack
# overflow or what the class library made of one), ran, or what else the VM did at -XssSIZE.
outcome() {
  "$vm" -Xss"$1" -cp "$classes" DeepRecursion unbounded >"$work/out" 2>"$work/err"
  code=$?
  first=$(head -n 1 "$work/err")
  case "$code:$first" in
  "68:** ERROR tarvosavm: C stack too small "*) echo refused ;;
  68:"** ERROR"* | 1:"** ERROR"* | 1:"Exception in thread \"main\" java.lang."*) echo failed ;;
  0:) [ "$(cat "$work/out")" = "$ran" ] && echo ran || echo "ran with other output" ;;
  *) echo "exit $code" ;;
  esac
}

# size ALLOWED...: the outcome at -XssSIZE must be one of ALLOWED.
size() {
  want=$1
  shift
  got=$(outcome "$want")
  for allowed in "$@"; do
    [ "$got" = "$allowed" ] && return
  done
  echo "-Xss$want: $got, expected $*"
  sed 's/^/  | /' "$work/out" "$work/err" | head -n 20
  status=1
}

size 8k refused
size 12k refused
size 16k failed
for between in 20k 24k 28k 30k 32k 36k 40k 48k; do
  size $between failed ran
done
size 64k ran
size 128k ran
exit $status
