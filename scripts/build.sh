#!/usr/bin/env bash
# Configures (once) and builds one configuration incrementally.
# Usage: scripts/build.sh <build-dir> <CMake build type> [targets...]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$1"; build_type="$2"; shift 2

source "$root/scripts/compiler-cache.sh"

# One script at a time builds a tree (CI's two lanes both take programs from some trees): the
# others wait here for the lock, which this script holds until it ends.
mkdir -p "$build_dir"
exec 9> "$build_dir/.build-lock"
flock 9

# A unity build: our sources are compiled in batches of up to eight, each batch one translation
# unit, since most of a small source's compile time was reading JUCE's precompiled headers.
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_UNITY_BUILD=ON \
        ${QRW_CMAKE_ARGS:-}
fi

if [ $# -gt 0 ]; then
    cmake --build "$build_dir" --target "$@"
else
    cmake --build "$build_dir"
fi
