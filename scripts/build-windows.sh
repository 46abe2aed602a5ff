#!/usr/bin/env bash
# Cross-builds the Windows x64 release into build/windows with MinGW-w64: the VST3 bundle, the
# standalone application, qrw-render.exe and the host-level suite for Windows. Installs what is
# missing first. libjpeg and libpng for Windows are built once, as static libraries, from Debian's
# own source packages into build/windows/deps; later runs reuse them.
# Usage: scripts/build-windows.sh [targets...]
# The Linux qrw-render that the Windows output is compared with is built into build/package, the
# Linux Release build that scripts/package.sh makes the packages from (configured as it does).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build/windows"
deps_dir="$build_dir/deps"
toolchain="$root/cmake/windows/mingw-w64-x86_64.cmake"

source "$root/scripts/compiler-cache.sh"

"$root/scripts/install-deps.sh" \
    g++-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev googletest nasm dpkg-dev

# ---------------------------------------------------------------------------------------------
# Debian's source packages, fetched through an apt configuration of the build tree's own: the
# machine's apt sources, each turned into the matching source archive. The machine's own apt
# configuration is left as it is.
apt_dir="$deps_dir/apt"
apt_options=(
    -o "Dir::Etc::SourceList=/dev/null"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=$(id -un)"
)

prepare_source_archives() {
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

    local file name
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        name="$(basename "$file" .list)"
        sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$file" > "$apt_dir/sources.list.d/$name.list"
    done

    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        sed -E 's/^Types:.*/Types: deb-src/' "$file" > "$apt_dir/sources.list.d/$(basename "$file")"
    done

    # A source archive that a mirror lacks is not fatal here: fetching the package says so.
    apt-get "${apt_options[@]}" -qq update || echo "build-windows: some source indexes could not be fetched" >&2
}

# Unpacks Debian's source package $1 into $2: its newest version that the mirrors serve.
fetch_source() {
    local package="$1" into="$2" version
    mkdir -p "$into"

    for version in $(apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null |
                     awk -v p="$package" '/^Package: / { name = $2 } /^Version: / && name == p { print $2 }' |
                     sort -u -r -V); do
        if (cd "$into" && apt-get "${apt_options[@]}" -qq source "$package=$version" > /dev/null); then
            find "$into" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1
            return 0
        fi
        echo "build-windows: $package $version could not be fetched, trying an older version" >&2
    done

    echo "build-windows: no source of $package could be fetched" >&2
    return 1
}

# Configures, builds and installs the CMake project in $1 for Windows into $deps_dir/install.
build_static_library() {
    local source="$1" name
    name="$(basename "$source")"
    shift
    cmake -S "$source" -B "$deps_dir/build/$name" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$deps_dir/install" "$@" > /dev/null
    nice cmake --build "$deps_dir/build/$name" > /dev/null
    cmake --install "$deps_dir/build/$name" > /dev/null
}

if [ ! -f "$deps_dir/install/versions.txt" ]; then
    echo "build-windows: building libjpeg and libpng for Windows from Debian's sources"
    rm -rf "$deps_dir/src" "$deps_dir/build" "$deps_dir/install"
    prepare_source_archives

    jpeg_source="$(fetch_source libjpeg-turbo "$deps_dir/src")"
    png_source="$(fetch_source libpng1.6 "$deps_dir/src")"

    build_static_library "$jpeg_source" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF
    # Debian's JUCE reads libjpeg's internal declarations too, which Debian's -dev package installs.
    cp "$jpeg_source/jpegint.h" "$deps_dir/install/include/"
    # JUCE includes jpeglib.h inside a namespace of its own, after <windows.h>, and takes "boolean"
    # from that namespace. libjpeg's Windows configuration leaves "boolean" to <windows.h> when that
    # came first (both are unsigned char), so the installed header declares it in any case.
    perl -0pi -e 's/#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;\n)#endif\n/$1/' \
        "$deps_dir/install/include/jconfig.h"
    if grep -q __RPCNDR_H__ "$deps_dir/install/include/jconfig.h"; then
        echo "build-windows: libjpeg's jconfig.h has changed its declaration of boolean" >&2
        exit 1
    fi
    build_static_library "$png_source" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_USE_STATIC_LIBS=ON

    basename -a "$jpeg_source" "$png_source" > "$deps_dir/install/versions.txt"
fi

echo "build-windows: static libraries from $(paste -s -d ' ' "$deps_dir/install/versions.txt")"

# ---------------------------------------------------------------------------------------------
# The Linux renderer, whose output the Windows suite compares with the Windows build's.
linux_dir="$root/build/package"
QRW_CMAKE_ARGS="-DQRW_BUILD_TESTS=OFF -DQRW_BUILD_BENCHMARKS=OFF" nice "$root/scripts/build.sh" "$linux_dir" Release qrw-render

# ---------------------------------------------------------------------------------------------
# The Windows build. Debian's JUCE package is found by its path, since the toolchain keeps
# package searches inside the Windows library folders.
juce_dir="$(dirname "$(find /usr/lib -path '*/cmake/JUCE-*/JUCEConfig.cmake' -print -quit)")"

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_FIND_ROOT_PATH="$deps_dir/install" \
        -DJUCE_DIR="$juce_dir" \
        -DQRW_PLUGIN_FORMATS="VST3;Standalone" \
        -DQRW_BUILD_BENCHMARKS=OFF \
        -DQRW_LINUX_RENDER_TOOL="$linux_dir/tools/qrw-render"
fi

if [ $# -gt 0 ]; then
    nice cmake --build "$build_dir" --target "$@"
else
    nice cmake --build "$build_dir"
fi
