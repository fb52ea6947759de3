#!/usr/bin/env bash
# Regenerates classlib/startup_classes.txt, the classes that tarvosavm loads to run Hello World,
# in load order, then those it loads besides when it runs Hello World with -jar and a program
# that reads a resource from its own jar. The builder lays their names and blobs out first in
# the default image, so that start-up touches few of its pages. A stale list costs pages, never
# correctness: run this when start-up loads other classes.
# Usage: scripts/startup_classes.sh [preset, default ci]
#        scripts/startup_classes.sh --check <tarvosavm> checks that the list names the classes
#        these programs load (the order aside) and says how to regenerate it when not.
# JAVAC and JAR name the compiler and archiver (default: javac and jar on the path).
set -euo pipefail
cd "$(dirname "$0")/.."

list=classlib/startup_classes.txt
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

loaded() {
  "$vm" -verbose:class "$@" | sed -n 's/^\[Loaded \(.*\)\.class from .*/\1/p' |
    grep -v -x -e Hello -e JarResource -e java/lang/Object
}

# The classes in load order, each once; Class and String are read into records made before
# class loading, which print no line.
record() {
  "${JAVAC:-javac}" --release 8 -d "$work/classes" tests/java/programs/Hello.java \
    tests/java/startup/JarResource.java
  "${JAR:-jar}" cfe "$work/hello.jar" Hello -C "$work/classes" Hello.class
  "${JAR:-jar}" cfe "$work/resource.jar" JarResource -C "$work/classes" JarResource.class \
    -C tests/java/startup resource.txt
  {
    echo "java/lang/Object"
    echo "java/lang/Class"
    echo "java/lang/String"
    loaded -cp "$work/classes" Hello
    loaded -jar "$work/hello.jar"
    loaded -jar "$work/resource.jar"
  } | awk '!seen[$0]++'
}

if [[ ${1:-} == --check ]]; then
  vm=$2
  record >"$work/loaded"
  grep -v '^#' "$list" | sort >"$work/listed.sorted"
  sort "$work/loaded" >"$work/loaded.sorted"
  if ! cmp -s "$work/listed.sorted" "$work/loaded.sorted"; then
    echo "$list is out of date: run scripts/startup_classes.sh and commit it."
    echo "Loaded but not listed (<) and listed but not loaded (>):"
    comm -3 "$work/loaded.sorted" "$work/listed.sorted" | sed 's/^\t/> /; t; s/^/< /'
    exit 1
  fi
  echo "$list names the $(wc -l <"$work/loaded") classes the start-up programs load."
  exit 0
fi

preset=${1:-ci}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target tarvosavm
vm="build/$preset/tarvosavm/tarvosavm/bin/tarvosavm"
{
  echo "# Classes loaded by tarvosavm for Hello World, in load order (scripts/startup_classes.sh)."
  record
} >"$list.new"
mv "$list.new" "$list"
