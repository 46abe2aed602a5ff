#!/usr/bin/env bash
# The test suite: installs what is missing, makes the Linux Release build with its tests
# (build/package, the build the packages and the other platforms' reference renders are made from)
# and runs them all through ctest. The sanitizer builds (scripts/sanitizers.sh) run the suite
# unoptimised, with assertions.
# Usage: scripts/test.sh [--build-only]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/package"

"$root/scripts/install-deps.sh"

# A tree that packaging configured without its tests gets them.
if grep -q '^QRW_BUILD_TESTS:BOOL=OFF' "$build_dir/CMakeCache.txt" 2> /dev/null; then
    cmake "$build_dir" -DQRW_BUILD_TESTS=ON > /dev/null
fi

QRW_CMAKE_ARGS="-DQRW_BUILD_BENCHMARKS=OFF" "$root/scripts/build.sh" "$build_dir" Release
[ "${1:-}" != "--build-only" ] || exit 0

ctest --test-dir "$build_dir" --output-on-failure -j2
