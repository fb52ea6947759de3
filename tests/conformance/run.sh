#!/usr/bin/env bash
# Runs a selection of OpenJDK 8's regression tests of kind "main" on the VM and compares the
# outcome with the expected failures. Exits non-zero on an unexpected failure; a test on the
# expected list that passes is reported so that the list is kept true. The last line is the
# totals.
#
#   run.sh VM SELECTION [JOBS]
#
# SELECTION lists directories or tests below jdk/test, one a line ('#' starts a comment).
# expected_failures.txt beside this script names a test and its reason on each line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vm=$(realpath "$1") selection=$2 jobs=${3:-2}
deps=${TARVOSA_DEPS:-$HOME/.cache/tarvosa-deps}
root="$deps/src/jdk/test"
# The image's jars: javax.crypto and javax.net.ssl are outside rt.jar.
rt="$deps/jre/rt.jar:$deps/jre/jce.jar:$deps/jre/jsse.jar:$deps/jre/charsets.jar"
# Seconds a test may run before it counts as failed.
timeout=${TARVOSA_CONFORMANCE_TIMEOUT:-120}
work=${TARVOSA_CONFORMANCE_WORK:-$(mktemp -d)}
mkdir -p "$work"

# A test runs here when every @run it has is "main" (any variant but manual) and it needs no
# display. A test that only compiles (a "@compile" and no "@run") tests the compiler.
isMainTest() {
  grep -q '@test' "$1" || return 1
  local main='@run[[:space:]]+main(/othervm|/timeout=[0-9]+)*[[:space:]]'
  ! grep -E '@run[[:space:]]+' "$1" | grep -vqE "$main" &&
    ! grep -qE '@key[^*]*headful|@ignore' "$1" &&
    { grep -qE '@run[[:space:]]' "$1" || ! grep -qE '@compile' "$1"; }
}

# Directories whose TEST.properties makes their tests TestNG tests, which need that harness.
testng=$(find "$root" -name TEST.properties -exec grep -l '^TestNG.dirs' {} + | xargs -r dirname |
  sed 's|$|/|')

tests=$(grep -v '^[[:space:]]*\(#\|$\)' "$selection" | while read -r entry _; do
  if [ -d "$root/$entry" ]; then
    find "$root/$entry" -name '*.java' | sort
  else
    echo "$root/$entry"
  fi
done | grep -vF "${testng:-/no/TestNG/directory/}" | while read -r file; do
  if isMainTest "$file"; then echo "${file#"$root"/}"; fi
done | sort -u)

results="$work/results"
printf '%s\n' "$tests" | xargs -P "$jobs" -I{} "$here/run_one.sh" "$vm" "$root" "$rt" "$work" \
  "$timeout" {} | sort >"$results"

expected=$(awk '!/^[[:space:]]*(#|$)/ { print $1 }' "$here/expected_failures.txt")
isExpected() { printf '%s\n' "$expected" | grep -qxF "$1"; }
passed=0 xfail=0 unexpected=0 xpass=0
while read -r outcome test rest; do
  test=${test%:}
  if [ "$outcome" = PASS ]; then
    passed=$((passed + 1))
    if isExpected "$test"; then
      xpass=$((xpass + 1))
      echo "XPASS $test: passes, take it off expected_failures.txt"
    fi
  elif isExpected "$test"; then
    xfail=$((xfail + 1))
  else
    unexpected=$((unexpected + 1))
    echo "FAIL $test: $rest (log: $work/$(echo "$test" | tr '/' '_' | sed 's/\.java$//')/log)"
  fi
done <"$results"
total=$((passed + xfail + unexpected))
echo "conformance: $total tests, $passed passed, $xfail expected failures," \
  "$unexpected unexpected failures"
[ "$unexpected" -eq 0 ]
