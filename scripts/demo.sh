#!/usr/bin/env bash
# Sets up and builds Tarvosa VM, then runs an example that shows what it is for: a periodic task
# that allocates garbage steadily keeps an even iteration time, because the collector works in
# small steps inside the allocating threads instead of stopping the program.
# Usage: scripts/demo.sh [iterations [period in ms]]
set -euo pipefail
cd "$(dirname "$0")/.."

iterations="${1:-2000}"
period="${2:-2}"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tarvosavm

classes="$(mktemp -d)"
trap 'rm -rf "$classes"' EXIT
javac --release 8 -d "$classes" scripts/demo/PeriodicTask.java

echo
echo "== On tarvosavm: a task released every $period ms allocates about 20 KB of garbage per"
echo "   iteration while about 4 MB stay live ($iterations iterations):"
build/release/tarvosavm/tarvosavm/bin/tarvosavm -cp "$classes" PeriodicTask "$iterations" "$period"
echo "The iteration time runs from the task's release to the end of its work, so it holds every"
echo "delay the collector and the scheduler caused; a collector that stopped the program would"
echo "show as a worst case far above the median. On a loaded machine the worst case comes from the"
echo "OS instead: the VM's threads share one processor at the normal time-shared priority, and"
echo "another process that runs there keeps the task waiting until the OS switches back."
if command -v java >/dev/null; then
  echo
  echo "== For comparison, the same program on the host JVM (java -Xmx64m):"
  java -Xmx64m -cp "$classes" PeriodicTask "$iterations" "$period"
fi
