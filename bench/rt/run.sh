#!/usr/bin/env bash
# The real-time benchmarks side by side, every program pinned to the same processor:
#   - release lateness of a periodic thread (RtPeriodic) beside two normal-priority threads that
#     allocate, on tarvosavm at Java priority 10 and at a real-time priority, time-shared and with
#     -Xpriorities:fifo, and on the host's JDK 17 (HotSpot);
#   - the machine's floor: the same period with clock_nanosleep beside two counting threads
#     (rt_floor), time-shared and at SCHED_FIFO;
#   - single allocations at 80% heap occupancy (RtAlloc) on tarvosavm, with and without the heap
#     pre-faulted and with -Xpriorities:fifo, with the VM's own counters for the timed
#     allocations (collector work units per allocation, the most per block, page faults, times
#     the OS took the processor), and on HotSpot.
# Usage: bench/rt/run.sh [releases (default 20000)] [processor (default the last one allowed)]
# Builds a Release tree in build/bench; prints one table. Lateness and allocation times are in
# microseconds; "missed" counts releases late by more than the period (1 ms).
set -euo pipefail
cd "$(dirname "$0")/../.."

releases="${1:-20000}"
cpu="${2:-$(taskset -cp $$ | sed 's/.*: //; s/.*[,-]//')}"
period=1000
samples=200000
build="build/bench"
hotspot="${HOTSPOT:-/usr/lib/jvm/java-17-openjdk-amd64/bin/java}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tarvosavm >"$work/build.log" 2>&1 || {
  tail -n 20 "$work/build.log"
  exit 1
}
vm="$build/tarvosavm/tarvosavm/bin/tarvosavm"
javac --release 8 -d "$work" bench/rt/RtPeriodic.java bench/rt/RtAlloc.java
cc -O2 -pthread -o "$work/rt_floor" bench/rt/rt_floor.c

# One row: a name and a command whose last line of output is the program's result line.
row() {
  local name="$1"
  shift
  local out
  if out=$(taskset -c "$cpu" "$@" 2>"$work/err"); then
    printf '%-34s %s\n' "$name" "$(tail -n 1 <<<"$out")"
  else
    printf '%-34s failed: %s\n' "$name" "$(tail -n 1 "$work/err")"
  fi
  if grep -q . "$work/err"; then sed 's/^/    stderr: /' "$work/err"; fi
}

echo "processor $cpu, $releases releases every ${period} us, $(uname -r)"
echo "lateness (us): median p99 p99.9 max, missed releases, load work"
row "floor" "$work/rt_floor" "$releases" "$period"
row "floor SCHED_FIFO" "$work/rt_floor" "$releases" "$period" fifo
for fifo in "" "-Xpriorities:fifo"; do
  for priority in 10 20; do
    row "tarvosavm prio $priority ${fifo:-shared}" \
      "$vm" -Xmx64m $fifo -cp "$work" RtPeriodic "$releases" "$period" alloc "$priority"
  done
done
row "tarvosavm prio 10 spin load" "$vm" -Xmx64m -cp "$work" RtPeriodic "$releases" "$period" \
  spin 10
row "tarvosavm prio 10 no load" "$vm" -Xmx64m -cp "$work" RtPeriodic "$releases" "$period" none 10
row "HotSpot 17 prio 10" "$hotspot" -Xmx64m -cp "$work" RtPeriodic "$releases" "$period" alloc 10
# The value of name= in the -verbose:gc totals line of a run's output.
total() { sed -n "s/^\[GC total: .* $1=\([0-9.]*\).*/\1/p" <<<"$2"; }

# One allocation row on tarvosavm with the given options: the timings, then the counters of the
# timed allocations alone (a run's totals less those of the same fill without timed allocations).
alloc_row() {
  local name="$1"
  shift
  local fill out
  if ! fill=$(taskset -c "$cpu" "$vm" -Xms64m -Xmx64m "$@" -verbose:gc -cp "$work" RtAlloc 0 80) ||
    ! out=$(taskset -c "$cpu" "$vm" -Xms64m -Xmx64m "$@" -verbose:gc -cp "$work" RtAlloc \
      "$samples" 80); then
    printf '%-34s failed\n' "$name"
    return
  fi
  local units faults preempted
  units=$(($(total units "$out") - $(total units "$fill")))
  faults=$(($(total faults "$out") - $(total faults "$fill")))
  preempted=$(($(total preempted "$out") - $(total preempted "$fill")))
  printf '%-34s %s\n%-34s units/alloc %s maxBlockUnits %s faults %s preempted %s\n' "$name" \
    "$(grep '^alloc_us' <<<"$out")" "" "$(awk "BEGIN { printf \"%.2f\", $units / $samples }")" \
    "$(total maxBlockUnits "$out")" "$faults" "$preempted"
}

echo "allocation at 80% occupancy (us): median p99 p99.9 p99.99 max"
alloc_row "tarvosavm"
alloc_row "tarvosavm -XX:+PrefaultHeap" -XX:+PrefaultHeap
alloc_row "tarvosavm SCHED_FIFO" -Xpriorities:fifo
alloc_row "tarvosavm SCHED_FIFO prefaulted" -Xpriorities:fifo -XX:+PrefaultHeap
row "HotSpot 17" "$hotspot" -Xms64m -Xmx64m -cp "$work" RtAlloc "$samples" 80
