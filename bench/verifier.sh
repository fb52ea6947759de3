#!/usr/bin/env bash
# Verifier benchmark, beside the host JDK 17 with -Xverify:all:
#  1. every class of rt.jar verified against the default image (test_verifier_rt with every
#     class; CPU time of the verification alone), and on the JDK every rt.jar class outside
#     java.* loaded and linked through a class loader (bench/java/verify/HostVerify.java);
#  2. a generated jar of 2,000 application classes, each loaded and initialised by Class.forName:
#     wall time of the whole run, tarvosavm (application classes are verified by default) and
#     tarvosavm -Xverify:none beside java -Xverify:all -Xshare:off.
# Usage: bench/verifier.sh [runs] [build tree]   (default: a Release tree in build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
build="${2:-build/bench}"
jdk="${TARVOSA_JDK17:-/usr/lib/jvm/java-17-openjdk-amd64}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target test_verifier_rt tarvosavm >/dev/null
rtJar="$(sed -n 's/^TARVOSA_DEPS:[A-Z]*=//p' "$build/CMakeCache.txt")/jre/rt.jar"
vm="$build/tarvosavm/tarvosavm/bin/tarvosavm"

echo "== rt.jar"
TARVOSA_RT_CLASS_STRIDE=1 "$build/tests/unit/engine/test_verifier_rt" | grep 'verified in' |
  sed 's/^/tarvosa:          /'
"$jdk/bin/javac" -nowarn -d "$work/host" bench/java/verify/HostVerify.java
echo "java -Xverify:all $("$jdk/bin/java" -Xverify:all -Xshare:off -cp "$work/host" HostVerify all "$rtJar")"

# 2,000 classes with loops, a switch, a handler, fields, arrays, long and double arithmetic, a
# constructor chain and calls to the previous class; Main loads and initialises each in turn.
mkdir -p "$work/src/gen" "$work/classes"
for i in $(seq 0 1999); do
  previous=$((i > 0 ? i - 1 : 0))
  cat >"$work/src/gen/C$i.java" <<JAVA
package gen;
public class C$i extends Base {
    static final long[] TABLE = new long[8];
    static { for (int k = 0; k < TABLE.length; k++) TABLE[k] = k * $i; }
    private final double scale;
    public C$i(double scale) { super("C$i"); this.scale = scale; }
    public long sum(int[] values) {
        long total = 0;
        for (int v : values) {
            switch (v & 3) {
                case 0: total += v; break;
                case 1: total -= v; break;
                default: total ^= TABLE[v & 7];
            }
        }
        return total;
    }
    public double ratio(Object o) {
        try {
            return scale / ((String) o).length();
        } catch (ClassCastException | NullPointerException e) {
            return C$previous.class.getName().length() * scale;
        }
    }
}
JAVA
done
cat >"$work/src/gen/Base.java" <<'JAVA'
package gen;
public abstract class Base {
    protected final String name;
    protected Base(String name) { this.name = name; }
}
JAVA
cat >"$work/src/gen/Main.java" <<'JAVA'
package gen;
public class Main {
    public static void main(String[] args) throws Exception {
        int loaded = 0;
        for (int i = 0; i < 2000; i++) {
            Class.forName("gen.C" + i);
            loaded++;
        }
        System.out.println(loaded);
    }
}
JAVA
"$jdk/bin/javac" --release 8 -nowarn -d "$work/classes" "$work"/src/gen/*.java
"$jdk/bin/jar" cf "$work/gen.jar" -C "$work/classes" .

names=("tarvosavm" "tarvosavm -Xverify:none" "java -Xverify:all -Xshare:off")
commands=("$vm -cp $work/gen.jar gen.Main" "$vm -Xverify:none -cp $work/gen.jar gen.Main"
          "$jdk/bin/java -Xverify:all -Xshare:off -cp $work/gen.jar gen.Main")
for _ in $(seq "$runs"); do
  for i in "${!commands[@]}"; do
    start=$EPOCHREALTIME
    # shellcheck disable=SC2086
    out="$(${commands[$i]})"
    end=$EPOCHREALTIME
    if [ "$out" != "2000" ]; then
      echo "${names[$i]} failed: $out"
      exit 1
    fi
    echo "$(((${end/[.,]/} - ${start/[.,]/}) / 1000))" >>"$work/runs.$i"
  done
done
echo "== 2,000-class jar: wall ms, minimum / median / maximum of $runs runs"
for i in "${!commands[@]}"; do
  sort -n "$work/runs.$i" | awk -v name="${names[$i]}" '{ v[NR] = $1 }
    END { printf "%-32s %6d %6d %6d\n", name, v[1], v[int((NR + 1) / 2)], v[NR] }'
done
