#!/usr/bin/env bash
# Runs one row of the bad-input table and checks its exit code and the first line of its
# standard error. A row is "name | exit code | first line of standard error | command"; the
# command is bash, with VM (the VM under test), CLASSES (the test programs) and BAD (the
# malformed class files) set. An empty first line means standard error must be empty.
# Usage: run_row.sh TABLE NAME VM CLASSES BAD
set -u
table="$1" name="$2"
export VM="$3" CLASSES="$4" BAD="$5"
row=$(grep -E "^$name +\|" "$table")
if [ -z "$row" ]; then
  echo "no row named $name in $table"
  exit 1
fi
# Fields are split at '|' up to the command, which may hold '|' itself.
rest="${row#*|}"
want="${rest%%|*}"
rest="${rest#*|}"
first="${rest%%|*}"
command="${rest#*|}"
want="${want// /}"
first=$(sed -E 's/^ +//; s/ +$//' <<<"$first")

err=$(mktemp)
trap 'rm -f "$err"' EXIT
# pipefail: the VM's exit code counts when it writes into a pipe.
bash -o pipefail -c "$command" 2>"$err"
code=$?
line=$(head -n 1 "$err")
status=0
if [ "$code" -ne "$want" ]; then
  echo "exit code $code, expected $want"
  status=1
fi
if [ "$line" != "$first" ]; then
  printf 'first line of standard error:\n  %s\nexpected:\n  %s\n' "$line" "$first"
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "command: $command"
  echo "standard error:"
  head -n 20 "$err"
fi
exit "$status"
