#!/usr/bin/env bash
# Cross-builds the Linux release for 64-bit ARM (aarch64) into build/arm64 with Debian's cross
# compiler and the arm64 libraries through multiarch: the VST3 bundle, the LV2 bundle, the
# standalone application and qrw-render, and the tests that run under qemu (scripts/test-arm64.sh).
# Installs what is missing first, adding arm64 to dpkg's architectures when it is not there yet.
# Usage: scripts/build-arm64.sh [targets...]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/arm64"
toolchain="$root/cmake/aarch64-linux-gnu.cmake"

source "$root/scripts/compiler-cache.sh"

# The libraries the plug-in, the programs and the tests link or compile against, for arm64: the
# C and C++ runtimes, ALSA, FreeType, the image and compression libraries, the X11 headers (the
# libraries themselves are opened at run time) and GoogleTest.
arm64_packages=(
    libc6-dev:arm64 libstdc++6:arm64
    libasound2-dev:arm64 libfreetype-dev:arm64
    zlib1g-dev:arm64 libpng-dev:arm64 libjpeg62-turbo-dev:arm64
    libx11-dev:arm64 libxext-dev:arm64 libxinerama-dev:arm64 libxrandr-dev:arm64 libxcursor-dev:arm64
    libgtest-dev:arm64
)

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    echo "build-arm64: adding arm64 to dpkg's architectures"
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
fi

"$root/scripts/install-deps.sh" g++-aarch64-linux-gnu qemu-user "${arm64_packages[@]}"

# Debian's JUCE is found by its path (the build machine's), since the toolchain keeps package
# searches inside the arm64 folders. Its juceaide is the build machine's program, as for Windows.
juce_dir="$(dirname "$(find /usr/lib -path '*/cmake/JUCE-*/JUCEConfig.cmake' -print -quit)")"

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DJUCE_DIR="$juce_dir" \
        -DQRW_BUILD_BENCHMARKS=OFF
fi

if [ $# -gt 0 ]; then
    nice cmake --build "$build_dir" -j2 --target "$@"
else
    nice cmake --build "$build_dir" -j2
fi
