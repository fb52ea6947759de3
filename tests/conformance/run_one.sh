#!/usr/bin/env bash
# Compiles and runs one OpenJDK regression test of kind "main" in a scratch directory of its own
# and prints one line: "PASS <test>" or "FAIL <test>: <why>".
#
#   run_one.sh VM TEST_ROOT BOOT_CLASS_PATH WORK_DIR TIMEOUT TEST
#
# TEST is a path below TEST_ROOT (jdk/test). The scratch directory is the working directory and
# the class path; test.src and test.classes are set as the regression harness sets them.
set -uo pipefail
vm=$1 root=$2 rt=$3 work=$4 timeout=$5 test=$6
# The JRE's extension jars, beside the first jar of the boot class path.
extdirs="$(dirname "${rt%%:*}")/ext"

src="$root/$test"
dir=$(dirname "$src")
scratch="$work/$(echo "$test" | tr '/' '_' | sed 's/\.java$//')"
rm -rf "$scratch"
mkdir -p "$scratch"
log="$scratch/log"

# The tags of the test's comment, one per line, continuation lines joined.
tags=$(awk '/@test/ { on = 1 } on { print } on && /\*\// { exit }' "$src" |
  sed -e 's/^[[:space:]]*\*\{0,1\}[[:space:]]*//' -e 's/\*\/.*$//' |
  awk '/^@/ { if (line != "") print line; line = $0; next }
       { line = line " " $0 }
       END { print line }')

fail() {
  echo "FAIL $test: $1"
  exit 0
}

# Source path: the test's directory and its libraries (absolute ones below TEST_ROOT).
sourcepath="$dir"
for lib in $(echo "$tags" | awk '$1 == "@library" { for (i = 2; i <= NF; i++) print $i }'); do
  case "$lib" in
  /*) sourcepath="$sourcepath:$root$lib" ;;
  *) sourcepath="$sourcepath:$dir/$lib" ;;
  esac
done
sources=("$src")
for name in $(echo "$tags" | awk '$1 == "@build" { for (i = 2; i <= NF; i++) print $i }'); do
  file=$(echo "$sourcepath" | tr ':' '\n' | while read -r d; do
    f="$d/${name//.//}.java"
    [ -f "$f" ] && { echo "$f"; break; }
  done)
  [ -n "$file" ] && sources+=("$file")
done
javac -nowarn -encoding UTF-8 -source 8 -target 8 -bootclasspath "$rt" -extdirs "$extdirs" \
  -d "$scratch" -sourcepath "$sourcepath" "${sources[@]}" >"$log" 2>&1 || fail "does not compile"

# Each "@run main" in order; a test without one runs its own class.
runs=$(echo "$tags" | awk '$1 ~ /^@run$/ { $1 = ""; print substr($0, 2) }')
[ -n "$runs" ] || runs="main $(basename "$src" .java)"
while read -r kind rest; do
  limit=$timeout
  case "$kind" in
  main/*timeout=*) limit=${kind##*timeout=} limit=${limit%%/*} ;;
  esac
  options=()
  # shellcheck disable=SC2086 # the run's words, split as the harness splits them
  set -- $rest
  while [ $# -gt 0 ] && [ "${1#-}" != "$1" ]; do
    options+=("$1")
    shift
  done
  (cd "$scratch" && timeout -k 5 "$limit" "$vm" "${options[@]}" -Dtest.src="$dir" \
    -Dtest.classes="$scratch" -Dtest.jdk="$(dirname "$(dirname "$vm")")" -cp "$scratch" "$@" \
    </dev/null >>"$log" 2>&1)
  status=$?
  [ $status -eq 124 ] && fail "timed out after ${limit}s"
  [ $status -ne 0 ] && fail "exit status $status"
done <<<"$runs"
echo "PASS $test"
