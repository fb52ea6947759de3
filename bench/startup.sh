#!/usr/bin/env bash
# Start-up benchmark: wall time and peak resident memory of Hello World on tarvosavm, beside the
# host JVM with its interpreter only and no class-data sharing (java -Xint -Xshare:off) and
# plain java, in the same run and interleaved, so that all three see the same machine state.
# Usage: bench/startup.sh [runs]   (builds a Release tree in build/bench; a table goes to stdout)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-10}"
build="build/bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
javac --release 8 -d "$work/classes" tests/java/programs/Hello.java

names=("tarvosavm" "java -Xint -Xshare:off" "java")
commands=("$build/tarvosavm/tarvosavm/bin/tarvosavm -cp $work/classes Hello"
          "java -Xint -Xshare:off -cp $work/classes Hello"
          "java -cp $work/classes Hello")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
if ! cmake --build "$build" --target tarvosavm >"$work/build.log" 2>&1; then
  echo "tarvosavm did not build (see below); timing the others only"
  tail -n 5 "$work/build.log"
  commands[0]=""
fi

# One run of command i: wall time in microseconds from bash's clock around GNU time, whose
# own start costs every command the same; peak resident set in KiB from GNU time. A run that
# does not print Hello World counts as failed.
measure() {
  local i="$1" start end
  start=$EPOCHREALTIME
  # shellcheck disable=SC2086
  if ! /usr/bin/time -f %M -o "$work/rss" ${commands[$i]} >"$work/out" 2>/dev/null ||
     [ "$(cat "$work/out")" != "Hello, World!" ]; then
    echo "failed" >>"$work/failed.$i"
    return
  fi
  end=$EPOCHREALTIME
  echo "$((${end/[.,]/} - ${start/[.,]/})) $(cat "$work/rss")" >>"$work/runs.$i"
}

for _ in $(seq "$runs"); do
  for i in "${!commands[@]}"; do
    if [ -n "${commands[$i]}" ]; then
      measure "$i"
    fi
  done
done

# Minimum, median and maximum of column $1 of command $2's runs, divided by $3.
summary() {
  cut -d' ' -f"$1" "$work/runs.$2" | sort -n | awk -v scale="$3" '
    { v[NR] = $1 / scale }
    END { printf "%8.1f %8.1f %8.1f", v[1], (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2, v[NR] }'
}

printf "Hello World, %s runs each\n" "$runs"
printf "%-24s %26s   %26s\n" "" "wall ms: min median max" "peak RSS MiB: min median max"
for i in "${!commands[@]}"; do
  if [ ! -s "$work/runs.$i" ]; then
    printf "%-24s %s\n" "${names[$i]}" "no successful run"
  else
    printf "%-24s %s    %s\n" "${names[$i]}" "$(summary 1 "$i" 1000)" "$(summary 2 "$i" 1024)"
  fi
  if [ -s "$work/failed.$i" ]; then
    printf "%-24s %s failed runs\n" "" "$(wc -l <"$work/failed.$i")"
  fi
done
