#!/usr/bin/env bash
# Installs what the project needs and fetches the OpenJDK 8 class library into the dependency cache.
# Idempotent: safe to run every time, fast when everything is there.
set -euo pipefail

deps="${TARVOSA_DEPS:-$HOME/.cache/tarvosa-deps}"
packages=(g++ libffi-dev zlib1g-dev libmimalloc-dev cmake ninja-build libgtest-dev
          openjdk-17-jdk-headless ccache clang-format xz-utils dpkg-dev debian-archive-keyring)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${packages[@]}" >/dev/null
}

# The Debian mirror this machine already uses; the private configuration points at its unstable suite.
debian_mirror() {
  local uri
  uri=$(grep -h -E '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
        grep -v -E 'security|updates' | grep -o -E 'https?://[^ ]+/debian/?' | head -n 1 || true)
  [ -n "$uri" ] || { echo "setup: no Debian mirror configured in /etc/apt" >&2; exit 1; }
  echo "${uri%/}"
}

# apt with its own sources, lists, cache and status: the system's apt configuration is left as it is.
private_apt() {
  local root="$deps/apt"
  apt-get -q \
    -o Dir::Etc::SourceList="$root/sources.list" -o Dir::Etc::SourceParts="$root/sources.list.d" \
    -o Dir::State::Lists="$root/lists" -o Dir::Cache="$root/cache" \
    -o Dir::State::Status="$root/status" -o Debug::NoLocking=1 \
    -o APT::Architecture=amd64 -o APT::Architectures::=amd64 \
    -o Acquire::Languages=none -o APT::Sandbox::User=root "$@"
}

prepare_private_apt() {
  local root="$deps/apt" mirror
  mirror=$(debian_mirror)
  mkdir -p "$root/lists/partial" "$root/cache/archives/partial" "$root/sources.list.d"
  : > "$root/status.new"; [ -f "$root/status" ] || mv "$root/status.new" "$root/status"; rm -f "$root/status.new"
  cat > "$root/sources.list" <<SRC
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror unstable main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror unstable main
SRC
  private_apt update -qq >/dev/null
}

fetch_openjdk8() {
  local jre="$deps/jre" src="$deps/src"
  if [ -f "$deps/openjdk8.version" ] && [ -f "$jre/rt.jar" ] && [ -f "$src/jdk/src/share/javavm/export/jni.h" ]; then
    return 0
  fi
  prepare_private_apt
  local version
  version=$(apt-cache -o Dir::Etc::SourceList="$deps/apt/sources.list" -o Dir::Etc::SourceParts="$deps/apt/sources.list.d" \
              -o Dir::State::Lists="$deps/apt/lists" -o Dir::Cache="$deps/apt/cache" -o Dir::State::Status="$deps/apt/status" \
              -o APT::Architecture=amd64 show openjdk-8-jre-headless 2>/dev/null | sed -n 's/^Version: //p' | head -n 1)
  [ -n "$version" ] || { echo "setup: openjdk-8-jre-headless not found in unstable" >&2; exit 1; }

  local work="$deps/download"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && private_apt download openjdk-8-jre-headless >/dev/null)
  (cd "$work" && private_apt source --download-only openjdk-8 >/dev/null)

  rm -rf "$deps/jre.unpacked" && mkdir -p "$deps/jre.unpacked"
  dpkg -x "$work"/openjdk-8-jre-headless_*.deb "$deps/jre.unpacked"
  local lib
  lib=$(find "$deps/jre.unpacked" -path '*/jre/lib/rt.jar' -printf '%h\n' | head -n 1)
  [ -n "$lib" ] || { echo "setup: rt.jar missing from openjdk-8-jre-headless" >&2; exit 1; }
  # Only the architecture-independent files are kept: the package's native libraries are another VM's.
  rm -rf "$jre" && mkdir -p "$jre"
  (cd "$lib" && find . -mindepth 1 -maxdepth 1 ! -name amd64 ! -name i386 ! -name jexec -exec cp -r {} "$jre"/ \;)
  # The package links its configuration files into /etc; take them from the unpacked package instead.
  local link target
  while IFS= read -r link; do
    target=$(readlink "$link")
    case "$target" in
      /*) target="$deps/jre.unpacked$target" ;;
      *) target="$(dirname "$link")/$target" ;;
    esac
    rm -f "$link"
    if [ -e "$target" ]; then cp -rL "$target" "$link"; fi
  done < <(find "$jre" -type l)

  # Only the class library (jdk.tar.*) is unpacked; the other trees of the original tarball stay packed.
  local orig inner
  orig=$(ls "$work"/openjdk-8_*.orig.tar.* | head -n 1)
  inner=$(tar -tf "$orig" | grep -E '(^|/)jdk\.tar\.(xz|gz|bz2)$' | head -n 1)
  [ -n "$inner" ] || { echo "setup: jdk.tar.* missing from $orig" >&2; exit 1; }
  tar -xf "$orig" -C "$work" "$inner"
  rm -rf "$src" && mkdir -p "$src"
  tar -xf "$work/$inner" -C "$src"
  local top
  top=$(find "$src" -maxdepth 3 -type d -name share -path '*/src/share' -printf '%h\n' | head -n 1)
  top=$(dirname "$top")
  [ "$top" = "$src/jdk" ] || { rm -rf "$src/jdk.tmp"; mv "$top" "$src/jdk.tmp"; find "$src" -mindepth 1 -maxdepth 1 ! -name jdk.tmp -exec rm -rf {} +; mv "$src/jdk.tmp" "$src/jdk"; }
  rm -rf "$work" "$deps/jre.unpacked"
  echo "$version" > "$deps/openjdk8.version"
}

install_packages
fetch_openjdk8
echo "setup: OpenJDK 8 $(cat "$deps/openjdk8.version") in $deps"
