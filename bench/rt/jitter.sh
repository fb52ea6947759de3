#!/bin/sh
# Release jitter of a 1 kHz periodic thread under heap churn (RtJitter), beside the machine's
# floor (a C clock_nanosleep loop): RealtimeThread and plain Thread on tarvosavm, plain Thread on
# the host's java with the same -Xmx. Compare each with the floor of the same run.
# With RECORD=1 the rtsj run also records the scheduler's events (without the collector's and
# the monitors') and tarvosa-recorder-decode --late splits each release later than 200 us into
# the thread's wake-up, its waits for the CPU (and who ran) and its own running.
# Usage: bench/rt/jitter.sh [releases, default 100000] [build directory, default build/ci]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
releases=${1:-100000}
build=${2:-$root/build/ci}
period=1000
heap=64m
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vm="$build/tarvosavm/tarvosavm/bin/tarvosavm"
cc -O2 -o "$work/floor" "$root/bench/rt/floor.c"
javac --release 8 -nowarn -cp "$build/classlib/classes" -d "$work" \
  "$root/bench/rt/RtJitter.java" "$root/bench/rt/RtsjPeriodic.java"
echo "OS real-time priorities: $(ulimit -r 2>/dev/null | sed 's/^0$/not allowed (RLIMIT_RTPRIO 0)/')"
"$work/floor" "$releases" "$period"
record=
if [ "${RECORD:-0}" = 1 ]; then
  record="-Dtarvosa.scheduler.recordFile=$work/rec -Dtarvosa.scheduler.recordMask=0xFFFF9CFF"
  record="$record -Dtarvosa.scheduler.recordBuffer=4M"
fi
# shellcheck disable=SC2086
"$vm" -Xms$heap -Xmx$heap $record -cp "$work" RtJitter rtsj "$releases" "$period"
if [ -n "$record" ]; then
  "$build/bench/tarvosa-recorder-decode" --late "$work/rec" | tail -n 1
fi
"$vm" -Xms$heap -Xmx$heap -cp "$work" RtJitter plain "$releases" "$period"
"$work/floor" "$releases" "$period"
if command -v java >/dev/null; then
  echo "host java: $(java -version 2>&1 | head -1)"
  java -Xms$heap -Xmx$heap -cp "$work" RtJitter plain "$releases" "$period"
fi
