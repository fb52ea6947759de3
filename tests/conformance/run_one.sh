#!/usr/bin/env bash
# Compiles and runs one OpenJDK regression test of kind "main" in a scratch directory of its own
# and prints one line: "PASS <test>" or "FAIL <test>: <why>".
#
#   run_one.sh VM TEST_ROOT BOOT_CLASS_PATH WORK_DIR TIMEOUT TEST
#
# TEST is a path below TEST_ROOT (jdk/test). The scratch directory is the working directory and
# the class path, followed by the test's source directory (for the class files and resources some
# tests keep there); test.src and test.classes are set as the regression harness sets them.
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
  sed -e 's/\*\/.*$//' -e 's/^[[:space:]]*\*\{0,1\}[[:space:]]*//' |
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
# Compiles the files given (options first) into the scratch directory, after the log so far.
compile() {
  javac -nowarn -encoding UTF-8 -source 8 -target 8 -bootclasspath "$rt" -extdirs "$extdirs" \
    -classpath "$scratch:$dir" -d "$scratch" -sourcepath "$sourcepath" "$@" >>"$log" 2>&1
}

# The source files of the classes named, found on the source path.
sourcesOf() {
  local name
  for name in "$@"; do
    echo "$sourcepath" | tr ':' '\n' | while read -r d; do
      f="$d/${name//.//}.java"
      [ -f "$f" ] && { echo "$f"; break; }
    done
  done
}

# The test first, unless "@compile" or "@build" steps build what runs in their order (a run
# builds the test itself when no step did).
: >"$log"
if ! echo "$tags" | grep -qE '^@(compile|build)'; then
  compile "$src" || fail "does not compile"
fi

# One "@build": the classes named.
buildStep() {
  local files
  mapfile -t files < <(sourcesOf "$@")
  [ ${#files[@]} -eq 0 ] || compile "${files[@]}" || fail "does not compile"
}

# One "@compile": its files, relative to the test's directory; the language level stays 8.
compileStep() {
  local kind=$1 files=()
  shift
  while [ $# -gt 0 ]; do
    case "$1" in
    -source | -target) shift ;;
    -encoding)
      files+=("$1" "$2")
      shift
      ;;
    -*) files+=("$1") ;;
    *) files+=("$dir/$1") ;;
    esac
    shift
  done
  [ ${#files[@]} -gt 0 ] || files=("$src")
  if [ "$kind" = "@compile/fail" ]; then
    compile "${files[@]}" && fail "compiles where it should not"
  else
    compile "${files[@]}" || fail "does not compile"
  fi
}

# One "@run main": its options, the class and its arguments.
runStep() {
  local kind=$1 limit=$timeout options=()
  shift
  case "$kind" in
  main/*timeout=*) limit=${kind##*timeout=} limit=${limit%%/*} ;;
  esac
  while [ $# -gt 0 ] && [ "${1#-}" != "$1" ]; do
    options+=("$1")
    shift
  done
  # A run builds the test itself when no step did.
  [ -f "$scratch/${1//.//}.class" ] || compile "$src" || fail "does not compile"
  (cd "$scratch" && timeout -k 5 "$limit" "$vm" "${options[@]}" -Dtest.src="$dir" \
    -Dtest.classes="$scratch" -Dtest.jdk="$(dirname "$(dirname "$vm")")" -cp "$scratch:$dir" "$@" \
    </dev/null >>"$log" 2>&1)
  local status=$?
  [ $status -eq 124 ] && fail "timed out after ${limit}s"
  [ $status -ne 0 ] && fail "exit status $status"
}

# One "@clean": the named classes' files (nested ones too) leave the scratch directory.
cleanStep() {
  local name
  for name in "$@"; do
    rm -f "$scratch/${name//.//}.class" "$scratch/${name//.//}"\$*.class
  done
}

# The "@clean", "@build", "@compile" and "@run" steps in order; a test without a run runs its
# own class.
steps=$(echo "$tags" | awk '$1 ~ /^@compile/ || $1 == "@run" || $1 == "@clean" || $1 == "@build"')
echo "$steps" | grep -q '^@run' || steps="$steps"$'\n'"@run main $(basename "$src" .java)"
while read -r tag kind rest; do
  # shellcheck disable=SC2086 # the step's words, split as the harness splits them
  case "$tag" in
  @compile*) compileStep "$tag" $kind $rest ;;
  @run) runStep "$kind" $rest ;;
  @clean) cleanStep $kind $rest ;;
  @build) buildStep $kind $rest ;;
  esac
done <<<"$steps"
echo "PASS $test"
