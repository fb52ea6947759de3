#!/usr/bin/env bash
# The verifier's fuzzer: mutants of rt.jar classes through our class reader and verifier
# (test_verifier_fuzz of a built tree), then the version-49 ones, which both VMs check by type
# inference, through the host JDK 17 with -Xverify:all. Prints our run's summary, a table of
# verdict pairs (ours, the JDK's) and every disagreement with both messages.
# Usage: scripts/fuzz_verifier.sh [inputs] [seed] [build tree]   (default 20000, 1, build/ci)
set -euo pipefail
cd "$(dirname "$0")/.."

inputs="${1:-20000}"
seed="${2:-1}"
build="${3:-build/ci}"
jdk="${TARVOSA_JDK17:-/usr/lib/jvm/java-17-openjdk-amd64}"
rtJar="$(sed -n 's/^TARVOSA_DEPS:[A-Z]*=//p' "$build/CMakeCache.txt")/jre/rt.jar"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target test_verifier_fuzz >/dev/null
mkdir "$work/inputs"
TARVOSA_FUZZ_INPUTS="$inputs" TARVOSA_FUZZ_SEED="$seed" TARVOSA_FUZZ_OUT="$work/inputs" \
  "$build/tests/unit/engine/test_verifier_fuzz" | grep 'inputs over'

"$jdk/bin/javac" -nowarn -d "$work" bench/java/verify/HostVerify.java
"$jdk/bin/java" -Xverify:all -Xshare:off -cp "$work" HostVerify compare "$rtJar" "$work/inputs" \
  >"$work/jdk.txt" 2>/dev/null

# verdicts.txt: file class kind verdict message...; jdk.txt: file verdict message...
awk 'NR == FNR { f = $1; jdk[f] = $2; sub(/^[^ ]+ [^ ]+ ?/, ""); jdkText[f] = $0; next }
     { ours = $4; file = $1; kind = $3; cls = $2
       pair[kind " " ours " / " jdk[file]]++
       if (ours != jdk[file]) {
         sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ ?/, "")
         print "differs: " file " " kind " " cls "\n  ours: " ours " " $0 "\n  jdk:  " \
           jdk[file] " " jdkText[file]
       } }
     END { print "\nkind ours / jdk: count"; for (p in pair) print p ": " pair[p] }' \
  "$work/jdk.txt" "$work/inputs/verdicts.txt"
