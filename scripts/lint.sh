#!/usr/bin/env bash
# Fails on C++ that is not laid out as .clang-format says, and on a cast between a pointer and a
# 32-bit integer outside the conversion helpers of vm/include/tarvosa/types.h: a pointer becomes
# a heap word only through them, so that an address above 4 GB is caught where it is stored
# instead of aliasing low memory.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror

narrow='(u?int32_t|TarvosaWord|unsigned|unsigned int|int)'
patterns=(
  # a pointer made an integer, then cut to 32 bits
  "\\(${narrow}\\)\\s*\\(?\\s*\\(u?intptr_t\\)"
  "\\(${narrow}\\)\\s*reinterpret_cast<u?intptr_t>"
  "static_cast<${narrow}>\\(\\s*(reinterpret_cast<u?intptr_t>|\\(u?intptr_t\\))"
  # a 32-bit integer widened into a pointer
  "\\(u?intptr_t\\)\\s*\\(?\\s*\\(${narrow}\\)"
  "reinterpret_cast<[^>]+\\*>\\(\\s*static_cast<u?intptr_t>\\(\\s*(static_cast<)?${narrow}"
)
status=0
for p in "${patterns[@]}"; do
  if hits=$(git grep -n -E "$p" -- vm builder tests bench ':!vm/include/tarvosa/types.h'); then
    echo "$hits"
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  echo "lint: cast between a pointer and a 32-bit integer; use tarvosaWord_fromPointer/toPointer" >&2
fi
exit "$status"
