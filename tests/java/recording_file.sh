#!/bin/sh
# Records a whole run to a file through the recorder's properties and decodes it: the start,
# the user event with its text, the started thread's name and the stop must all be there.
# Usage: recording_file.sh VM CLASSES DECODER
set -u
vm=$1 classes=$2 decode=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Collector and monitor traffic left out (kinds 8, 9, 13, 14): 64 KB buffers then hold it all.
"$vm" -Dtarvosa.scheduler.recordFile="$work/rec" -Dtarvosa.scheduler.recordBuffer=64K \
  -Dtarvosa.scheduler.recordMask=0xFFFF9CFF \
  -cp "$classes" RecordingFile >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
"$decode" "$work/rec" >"$work/decoded" || exit 1
status=0
for want in ' start ' ' user .* code 772 "file recording"' ' name .* "short-lived"' \
            ' stop .* us after the start'; do
  grep -q -- "$want" "$work/decoded" || { echo "missing: $want"; status=1; }
done
# Only the last record may be a stop, and the waits summary reads the same file.
[ "$(grep -c ' stop ' "$work/decoded")" = 1 ] || { echo "stop records: not one"; status=1; }
"$decode" --waits 0 "$work/rec" | tail -n 1 | grep -q 'waits of at least' || status=1
[ $status = 0 ] || head -n 40 "$work/decoded"
exit $status
