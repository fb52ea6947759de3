#!/usr/bin/env bash
# Regenerates classlib/startup_classes.txt, the classes that tarvosavm loads to run Hello World,
# in load order, then those it loads besides when it runs Hello World with -jar. The builder lays
# their names and blobs out first in the default image, so that start-up touches few of its pages.
# A stale list costs pages, never correctness: run this when start-up loads other classes.
# Usage: scripts/startup_classes.sh [preset, default ci]
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-ci}
list=classlib/startup_classes.txt
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target tarvosavm
javac --release 8 -d "$work/classes" tests/java/programs/Hello.java
jar cfe "$work/hello.jar" Hello -C "$work/classes" Hello.class
loaded() {
  "build/$preset/tarvosavm/tarvosavm/bin/tarvosavm" -verbose:class "$@" |
    sed -n 's/^\[Loaded \(.*\)\.class from .*/\1/p' | grep -v -x -e Hello -e java/lang/Object
}
# Class and String are read into records made before class loading, which print no line.
{
  echo "# Classes loaded by tarvosavm for Hello World, in load order (scripts/startup_classes.sh)."
  { echo "java/lang/Object"; echo "java/lang/Class"; echo "java/lang/String"
    loaded -cp "$work/classes" Hello; loaded -jar "$work/hello.jar"; } | awk '!seen[$0]++'
} >"$list.new"
mv "$list.new" "$list"
