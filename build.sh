#!/usr/bin/env bash
# Installs what a Debian 12 machine lacks, builds, and then starts a program or runs the tests.
#   ./build.sh mtest|menuedit|menutool [ARGS...]   build that program, then start it
#   ./build.sh test                                build, then run every test
#   ./build.sh build                               build everything
#   ./build.sh deps [PACKAGE...]                   install what the build needs, and PACKAGEs
set -euo pipefail
cd "$(dirname "$0")"

# The tools, the test libraries, and the programs' own libraries, which come from
# cmake/libraries.cmake, where each names its Debian package.
tools=(cmake ninja-build g++ pkg-config)
test_libraries=(libgtest-dev libgmock-dev libbenchmark-dev)
mapfile -t libraries < <(awk '/^norvane_library\(/ {
  for (i = 1; i < NF; i++) if ($i == "DEBIAN") print $(i + 1) }' cmake/libraries.cmake)

# missing PACKAGE...: those of the packages that are not installed.
missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

install_missing() {
  command -v dpkg-query >/dev/null || return 0
  local wanted=()
  mapfile -t wanted < <(missing "$@")
  [ ${#wanted[@]} -eq 0 ] && return
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "build.sh: these Debian packages are missing: ${wanted[*]}" >&2
      echo "Install them as root (su -, or ask whoever keeps this machine), then run" >&2
      echo "build.sh again:" >&2
      echo "  apt-get install ${wanted[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${wanted[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${wanted[@]}" >/dev/null
}

# build TESTING [TARGET]: configures build/, with the tests or without (ON, OFF), and builds
# TARGET, or everything.
build() {
  cmake -S . -B build -G Ninja -DBUILD_TESTING="$1" >/dev/null
  cmake --build build ${2:+--target "$2"}
}

what=${1:-mtest}
[ $# -gt 0 ] && shift
case "$what" in
  deps) install_missing "${tools[@]}" "${test_libraries[@]}" "${libraries[@]}" "$@" ;;
  build)
    install_missing "${tools[@]}" "${test_libraries[@]}" "${libraries[@]}"
    build ON
    ;;
  test)
    install_missing "${tools[@]}" "${test_libraries[@]}" "${libraries[@]}"
    build ON
    ctest --test-dir build --output-on-failure -j"$(nproc)"
    ;;
  mtest | menuedit | menutool)
    # A program needs no test library: the tests are built too only where they are there.
    install_missing "${tools[@]}" "${libraries[@]}"
    testing=ON
    if command -v dpkg-query >/dev/null && [ -n "$(missing "${test_libraries[@]}")" ]; then
      testing=OFF
    fi
    build "$testing" "$what" >&2
    exec "build/$what" "$@"
    ;;
  *)
    echo "usage: $0 mtest|menuedit|menutool|test|build|deps" >&2
    exit 2
    ;;
esac
