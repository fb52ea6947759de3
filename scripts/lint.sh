#!/usr/bin/env bash
# Fails on C++ that is not laid out as .clang-format says, on a cast between a pointer and a
# 32-bit integer outside the conversion helpers of vm/include/tarvosa/types.h (a pointer becomes
# a heap word only through them, so that an address above 4 GB is caught where it is stored
# instead of aliasing low memory), and on a call of the runtime against its layer order.
#
#   scripts/lint.sh [BUILD_DIR]     all checks; the layers over BUILD_DIR (default build/ci, when
#                                   it exists)
#   scripts/lint.sh --sources       the source checks only
#   scripts/lint.sh --layers DIR    the layer check only, over the objects built in DIR
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers of vm/, lowest first (docs/architecture.md gives the reasons). A file may call a
# function defined in its own folder or in a folder of a lower rank; natives and tools share a
# rank and call neither each other nor anything above. A lower layer reaches a higher one only
# through the hook records of vm/include/tarvosa/hooks.h, which the higher one fills.
LAYERS="platform:1 core:2 cpu:3 heap:4 classes:5 engine:6 threads:7 jni:8 natives:9 tools:9
launcher:10"

check_sources() {
  local status=0 hits
  git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror || status=1

  local narrow='(u?int32_t|TarvosaWord|unsigned|unsigned int|int)'
  local patterns=(
    # a pointer made an integer, then cut to 32 bits
    "\\(${narrow}\\)\\s*\\(?\\s*\\(u?intptr_t\\)"
    "\\(${narrow}\\)\\s*reinterpret_cast<u?intptr_t>"
    "static_cast<${narrow}>\\(\\s*(reinterpret_cast<u?intptr_t>|\\(u?intptr_t\\))"
    # a 32-bit integer widened into a pointer
    "\\(u?intptr_t\\)\\s*\\(?\\s*\\(${narrow}\\)"
    "reinterpret_cast<[^>]+\\*>\\(\\s*static_cast<u?intptr_t>\\(\\s*(static_cast<)?${narrow}"
  )
  local cast=0
  for p in "${patterns[@]}"; do
    if hits=$(git grep -n -E "$p" -- vm builder tests bench ':!vm/include/tarvosa/types.h'); then
      echo "$hits"
      cast=1
    fi
  done
  if [ "$cast" -ne 0 ]; then
    echo "lint: cast between a pointer and a 32-bit integer; use tarvosaWord_fromPointer/toPointer" >&2
    status=1
  fi
  return "$status"
}

# Every symbol an object of tarvosa_vm uses is matched to the object that defines it (nm); a use
# whose definition lies in a folder of a higher rank, or in another folder of the same rank, is
# reported with the caller's file, the symbol and the callee's file. Only the objects of the
# tracked sources are read, so objects of deleted sources left in the build do not count.
check_layers() {
  local objects="$1/vm/CMakeFiles/tarvosa_vm.dir" src rel
  [ -d "$objects" ] || { echo "lint: layers: no objects of tarvosa_vm in $1" >&2; return 1; }
  for src in $(git ls-files 'vm/*.cpp'); do
    rel=${src#vm/}
    if [ ! -f "$objects/$rel.o" ]; then
      echo "lint: layers: $objects/$rel.o is missing: build $1 first" >&2
      return 1
    fi
    nm -P "$objects/$rel.o" | awk -v file="$rel" 'NF >= 2 { print file, $1, $2 }'
  done | c++filt | awk -v layers="$LAYERS" '
    BEGIN {
      n = split(layers, pairs, /[ \n]+/)
      for (i = 1; i <= n; i++) { split(pairs[i], kv, ":"); rank[kv[1]] = kv[2] + 0 }
    }
    # Demangled names may hold blanks: the file is field 1, the type the last field.
    {
      file = $1; type = $NF
      symbol = substr($0, length(file) + 2, length($0) - length(file) - length(type) - 2)
      if (type == "U") { uses[++count] = file SUBSEP symbol }
      else if (type ~ /^[TDBRG]$/) strong[symbol] = file
      else if (type ~ /^[WV]$/ && !(symbol in weak)) weak[symbol] = file
    }
    function folder(path) { sub(/\/.*/, "", path); return path }
    END {
      for (i = 1; i <= count; i++) {
        split(uses[i], use, SUBSEP)
        callee = use[2] in strong ? strong[use[2]] : (use[2] in weak ? weak[use[2]] : "")
        if (callee == "") continue
        from = folder(use[1]); to = folder(callee)
        if (from == to) continue
        if (!(from in rank) || !(to in rank)) {
          printf "vm/%s: folder %s or %s has no layer in scripts/lint.sh\n", use[1], from, to
          bad++
          continue
        }
        if (rank[to] < rank[from]) continue
        printf "vm/%s calls %s of vm/%s (%s is not below %s)\n", use[1], use[2], callee, to, from
        bad++
      }
      if (bad > 0) {
        printf "lint: %d calls against the layer order (docs/architecture.md)\n", bad > "/dev/stderr"
        exit 1
      }
    }'
}

case "${1:-}" in
  --sources) check_sources ;;
  --layers) check_layers "${2:?usage: scripts/lint.sh --layers BUILD_DIR}" ;;
  *)
    status=0
    check_sources || status=1
    build="${1:-build/ci}"
    if [ -n "${1:-}" ] || [ -d "$build" ]; then
      check_layers "$build" || status=1
    else
      echo "lint: layers: no build in $build to check (scripts/lint.sh BUILD_DIR)" >&2
    fi
    exit "$status"
    ;;
esac
