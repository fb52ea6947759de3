#!/bin/sh
# tarvosavm started the ways an installed binary is: through the search path and through a link
# (its home is where the executable itself lies), as a copy without the home's lib/ (a warning
# naming the missing files, then a Java error at the first use of the data, never a crash), and
# that copy with TARVOSA naming the home.
# Usage: installed_binary.sh VM CLASSES
set -u
vm=$1 classes=$2
home=$(cd "$(dirname "$vm")/.." && pwd -P)
# Beside the build's binary, so that the copy can be a hard link.
work=$(cd "$(mktemp -d "$home/../installed.XXXXXX")" && pwd -P)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$1"; sed 's/^/  | /' "$work/out" "$work/err"; status=1; }

# run NAME EXPECTED-HOME COMMAND...: HomeProbe run from the scratch directory.
run() {
  name=$1 want=$2
  shift 2
  (cd "$work" && "$@" -cp "$classes" HomeProbe >"$work/out" 2>"$work/err")
  code=$?
  if [ $code != 0 ] || [ -s "$work/err" ] ||
     [ "$(cat "$work/out")" != "java.home $want
formatted 1,234,567" ]; then
    fail "$name: exit $code"
  fi
}

run "on the search path" "$home" env PATH="$(dirname "$vm"):$PATH" tarvosavm
mkdir -p "$work/links/bin"
ln -s "$vm" "$work/links/bin/tarvosavm"
run "through a link" "$home" "$work/links/bin/tarvosavm"

mkdir -p "$work/copy/bin"
ln "$vm" "$work/copy/bin/tarvosavm" 2>/dev/null || cp "$vm" "$work/copy/bin/tarvosavm"
(cd "$work" && "$work/copy/bin/tarvosavm" -cp "$classes" HomeProbe >"$work/out" 2>"$work/err")
code=$?
[ $code = 1 ] || fail "copy without lib/: exit $code, not 1"
head -n 1 "$work/err" | grep -q "^\*\* WARNING: java.home $work/copy has no lib/currency.data, \
lib/tzdb.dat, lib/security/java.security: " || fail "copy without lib/: no warning first"
grep -q "^Exception in thread \"main\" java.lang.InternalError: .*$work/copy/lib/currency.data" \
  "$work/err" || fail "copy without lib/: no error naming currency.data"
grep -q "^java.home $work/copy\$" "$work/out" || fail "copy without lib/: java.home"
run "the copy with TARVOSA" "$home" env TARVOSA="$home" "$work/copy/bin/tarvosavm"
exit $status
