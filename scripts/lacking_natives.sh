#!/usr/bin/env bash
# Rewrites classlib/lacking_natives.txt, the list of the natives this target lacks: the natives
# of the default image (rt.jar and the JRE's jars behind the VM's own classes) that neither the
# VM (Tar_) nor a linked OpenJDK library (Java_) defines. Run it when a native is added to or
# removed from the VM or the linked libraries; the build fails while the list is out of date.
# Usage: scripts/lacking_natives.sh [preset, default ci]
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-ci}
build="build/$preset"
list=classlib/lacking_natives.txt
cmake --preset "$preset" >/dev/null
# The builder, the VM's classes and the symbol lists; not the table, which needs the list.
cmake --build --preset "$preset" --target tarvosa-builder classlib_classes tarvosa_provided_symbols

cached() { sed -n "s/^$1:INTERNAL=//p" "$build/CMakeCache.txt"; }
IFS=';' read -r -a classpath <<<"$(cached TARVOSA_DEFAULT_CLASSPATH)"
IFS=';' read -r -a options <<<"$(cached TARVOSA_DEFAULT_IMAGE_OPTIONS)"
IFS=';' read -r -a libraries <<<"$(cached TARVOSA_PROVIDING_LIBRARIES)"
symbols=()
for library in "${libraries[@]}"; do
  symbols+=(--native-symbols "$build/classlib/tarvosa_default_image-symbols/$library.txt")
done
"$build/builder/tarvosa-builder" --classpath "$(IFS=':'; echo "${classpath[*]}")" \
  "${options[@]}" "${symbols[@]}" --write-lacking-list "$list"
echo "$list: $(grep -vc '^#' "$list") natives"
