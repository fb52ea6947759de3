#!/usr/bin/env bash
# Real applications on tarvosavm beside the host JVM with its interpreter only
# (java -Xint -Xshare:off), both pinned to one CPU: OpenJDK 8's javac, the ANTLR 4 tool,
# commons-compress, commons-math, jsoup, gson and Xalan's XSLT processor, the libraries driven by
# the small programs of java/apps. The applications are Debian's packages, fetched once into a
# cache directory; only jars of class file version 52 or lower are used.
# Prints the process CPU time (user + system) and wall time of each, best of [runs], and their
# ratios tarvosa / java; the two outputs must be equal.
# Usage: bench/apps.sh [runs] [--callgrind NAME]   (a Release tree in build/bench)
#   --callgrind NAME: instead, one run of the workload NAME on tarvosavm under callgrind, its
#   profile written to callgrind.out.NAME in TARVOSA_PROFILES (default: the cache directory).
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-3}"
build="build/bench"
deps="${TARVOSA_DEPS:-$HOME/.cache/tarvosa-deps}"
cache="${TARVOSA_APPS:-$HOME/.cache/tarvosa-apps}"
cpu="${TARVOSA_BENCH_CPU:-$(($(nproc) - 1))}"
packages=(openjdk-8-jdk-headless antlr4 libantlr4-runtime-java libantlr3-runtime-java
  libstringtemplate4-java libcommons-compress-java libcommons-io-java libcommons-math3-java libjsoup-java libgoogle-gson-java
  libxalan2-java)

# apt with the dependency cache's own sources and lists (scripts/setup.sh prepares them).
private_apt() {
  local root="$deps/apt"
  apt-get -q -o Dir::Etc::SourceList="$root/sources.list" \
    -o Dir::Etc::SourceParts="$root/sources.list.d" -o Dir::State::Lists="$root/lists" \
    -o Dir::Cache="$root/cache" -o Dir::State::Status="$root/status" -o Debug::NoLocking=1 \
    -o APT::Architecture=amd64 -o APT::Architectures::=amd64 -o Acquire::Languages=none \
    -o APT::Sandbox::User=root "$@"
}

fetch() {
  [ -f "$cache/fetched" ] && return 0
  [ -f "$deps/apt/sources.list" ] || { echo "apps: run scripts/setup.sh first" >&2; exit 1; }
  rm -rf "$cache" && mkdir -p "$cache/deb" "$cache/root"
  (cd "$cache/deb" && private_apt download "${packages[@]}" >/dev/null)
  for d in "$cache"/deb/*.deb; do dpkg-deb -x "$d" "$cache/root"; done
  rm -rf "$cache/deb"
  touch "$cache/fetched"
}

# The path of the package's jar NAME-<version>.jar (or NAME.jar), checked for class files <= 52.
jar() {
  local j
  j=$(find "$cache/root" -type f \( -name "$1-[0-9]*.jar" -o -name "$1.jar" \) | head -n 1)
  [ -n "$j" ] || { echo "apps: $1 missing" >&2; return 1; }
  if [ ! -f "$j.version" ]; then
    unzip -Z1 "$j" | grep -v '^META-INF/versions/' | grep '\.class$' |
      while read -r c; do unzip -p "$j" "$c" | od -An -j6 -N2 -tu1; done |
      awk '{ v = $1 * 256 + $2; if (v > m) m = v } END { print m + 0 }' >"$j.version"
  fi
  if [ "$(cat "$j.version")" -gt 52 ]; then
    echo "apps: $1 has class files newer than Java 8: skipped" >&2
    return 1
  fi
  echo "$j"
}

fetch
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tarvosavm >/dev/null
vm="$build/tarvosavm/tarvosavm/bin/tarvosavm"
rt="$deps/jre/rt.jar"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
lib="$(jar gson):$(jar jsoup):$(jar commons-math3):$(jar commons-compress):$(jar xalan2)"
lib="$lib:$(jar serializer):$(jar commons-io)"
javac --release 8 -nowarn -cp "$lib" -d "$work/drivers" bench/java/apps/apps/*.java
antlr="$(jar antlr4):$(jar antlr4-runtime):$(jar antlr3-runtime):$(jar stringtemplate4)"
tools="$(find "$cache/root" -path '*/lib/tools.jar' | head -n 1)"
cp bench/java/apps/apps/Expr.g4 "$work/"
# name | class path | options of the host JVM only | main class and arguments (each run may write
# under $work/out). The host JVM's own compiler module would shadow tools.jar's: it is left out.
src="$deps/src/jdk/src/share/classes"
xalan=org.apache.xalan.processor.TransformerFactoryImpl
workloads=(
  "javac|$tools|--limit-modules java.se|com.sun.tools.javac.Main -nowarn -implicit:none \
    -bootclasspath $rt -d $work/out $(echo "$src"/java/util/regex/*.java)"
  "antlr4|$antlr||org.antlr.v4.Tool -o $work/out -visitor $work/Expr.g4"
  "compress|$work/drivers:$lib||apps.CompressRoundTrip 4"
  "math|$work/drivers:$lib||apps.MathWork 10"
  "jsoup|$work/drivers:$lib||apps.JsoupParse 5"
  "gson|$work/drivers:$lib||apps.GsonRoundTrip 20"
  "xslt|$work/drivers:$lib||-Djavax.xml.transform.TransformerFactory=$xalan apps.XsltTransform 2"
)

# Runs one workload: prints "cpu wall" of the best run by CPU time; its output in $work/$2.out.
measure() {
  local best="" line
  for ((r = 0; r < runs; r++)); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    line=$({ taskset -c "$cpu" /usr/bin/time -f '%U %S %e' -o "$work/time" "${@:3}" \
      >"$work/$2.out" 2>&1 || echo "exit $?" >>"$work/$2.out"; } && tail -n 1 "$work/time" | awk '{print $1 + $2, $3}')
    if [ -z "$best" ] || awk -v a="$line" -v b="$best" 'BEGIN { split(a, x); split(b, y); exit !(x[1] < y[1]) }'; then
      best="$line"
    fi
  done
  echo "$best"
}

if [ "${2:-}" = "--callgrind" ]; then
  for w in "${workloads[@]}"; do
    IFS='|' read -r name cp _ main <<<"$w"
    [ "$name" = "$3" ] || continue
    rm -rf "$work/out" && mkdir -p "$work/out"
    # shellcheck disable=SC2086
    set -- -cp "$cp" $main
    valgrind --tool=callgrind --callgrind-out-file="${TARVOSA_PROFILES:-$cache}/callgrind.out.$name" \
      "$vm" "$@" 2>&1 |
      sed -n 's/.*Collected : //p'
  done
  exit 0
fi

printf '%-9s %9s %9s %6s %9s %9s %6s  %s\n' program tarvosa java cpu tarvosa java wall output
for w in "${workloads[@]}"; do
  IFS='|' read -r name cp hostOptions main <<<"$w"
  # shellcheck disable=SC2086
  set -- -cp "$cp" $main
  read -r tc tw <<<"$(measure "$runs" tarvosa "$vm" "$@")"
  # shellcheck disable=SC2086
  read -r jc jw <<<"$(measure "$runs" java java -Xint -Xshare:off $hostOptions "$@")"
  same=same
  cmp -s "$work/tarvosa.out" "$work/java.out" || same=DIFFERENT
  printf '%-9s %8.2fs %8.2fs %6.2f %8.2fs %8.2fs %6.2f  %s\n' "$name" "$tc" "$jc" \
    "$(awk -v a="$tc" -v b="$jc" 'BEGIN { print a / b }')" "$tw" "$jw" \
    "$(awk -v a="$tw" -v b="$jw" 'BEGIN { print a / b }')" "$same"
  [ "$same" = same ] || { diff "$work/tarvosa.out" "$work/java.out" | head -n 5 || true; }
done
