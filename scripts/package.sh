#!/usr/bin/env bash
# Builds the packages into dist/ with CPack (see cmake/Packaging.cmake), and the Windows installer:
#   qrw-compressor_<version>_amd64.deb                 VST3 and LV2 plug-ins, both programs with their
#                                                      manual pages, desktop entry, AppStream metainfo
#   QRW-Compressor-<version>-linux-x86_64.tar.gz      the two bundles and both programs, portable
#   qrw-compressor_<version>_arm64.deb and
#   QRW-Compressor-<version>-linux-aarch64.tar.gz     the same two for Linux on arm64
#   QRW-Compressor-<version>-windows-x64.zip          the Windows VST3 bundle and both .exe files
#   QRW-Compressor-<version>-windows-x64-setup.exe    the same files in a Windows installer (NSIS),
#                                                      which puts them where Windows hosts look
# The Linux Release build is made in build/package, the Windows one in build/windows
# (scripts/build-windows.sh), the arm64 one in build/arm64 (scripts/build-arm64.sh). The Debian
# packages must pass lintian without errors or warnings, and their AppStream metainfo
# appstreamcli's validation.
# With --linux-build, it only makes the Linux Release build (CI makes it early, beside the other
# steps, so that packaging later has nothing left to compile for Linux). Named platforms (linux,
# windows, arm64) are packaged alone, each replacing only its own packages in dist/ (CI packages
# each platform as soon as its build is done).
# Usage: scripts/package.sh [--linux-build | linux | windows | arm64 ...]
# The binaries are stripped with SOURCE_DATE_EPOCH at the last commit's time, so that the
# timestamps strip writes into the Windows binaries are the same in the zip and in the installer.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dist="$root/dist"
linux_dir="$root/build/package"
windows_dir="$root/build/windows"
arm64_dir="$root/build/arm64"

"$root/scripts/install-deps.sh" dpkg-dev file lintian help2man appstream nsis librsvg2-bin icoutils netpbm

SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2> /dev/null || date +%s)"
export SOURCE_DATE_EPOCH

platforms=("$@")
[ $# -gt 0 ] || platforms=(linux windows arm64)
for platform in "${platforms[@]}"; do
    case "$platform" in
        linux|windows|arm64) ;;
        --linux-build) [ $# -eq 1 ] || { echo "package: --linux-build comes alone" >&2; exit 2; } ;;
        *) echo "package: no platform called '$platform' (linux, windows, arm64)" >&2; exit 2 ;;
    esac
done

# The build that the Linux packages are made from: Release, without tests and benchmarks. A build
# configured before help2man was installed (by the Windows build, for its Linux reference) looks
# for it again.
build_linux() {
    [ ! -f "$linux_dir/CMakeCache.txt" ] || flock "$linux_dir/.build-lock" cmake "$linux_dir" > /dev/null
    QRW_CMAKE_ARGS="-DQRW_BUILD_TESTS=OFF -DQRW_BUILD_BENCHMARKS=OFF" \
        nice "$root/scripts/build.sh" "$linux_dir" Release \
        QRWCompressor_VST3 QRWCompressor_LV2 QRWCompressor_Standalone qrw-render qrw-manpages
}

# Each platform's packages replace only its own earlier ones in dist/.
package_linux() {
    build_linux
    rm -f "$dist"/qrw-compressor_*_amd64.deb "$dist"/QRW-Compressor-*-linux-x86_64.tar.gz
    run_cpack "$linux_dir"
    echo "== appstreamcli validate"
    appstreamcli validate --no-net "$linux_dir/packaging/com.quarnwell.qrwcompressor.metainfo.xml"
    check_debs amd64
    show "$dist"/qrw-compressor_*_amd64.deb "$dist"/QRW-Compressor-*-linux-x86_64.tar.gz
}

package_windows() {
    # Configured before the installer's tools were there, the build looks for them again.
    [ ! -f "$windows_dir/CMakeCache.txt" ] || cmake "$windows_dir" > /dev/null
    nice "$root/scripts/build-windows.sh" QRWCompressor_VST3 QRWCompressor_Standalone qrw-render
    rm -f "$dist"/QRW-Compressor-*-windows-x64.zip "$dist"/QRW-Compressor-*-windows-x64-setup.exe
    run_cpack "$windows_dir"
    # The installer, with the same files as the zip (cmake/windows/Installer.cmake).
    rm -f "$windows_dir"/QRW-Compressor-*-windows-x64-setup.exe
    nice cmake --build "$windows_dir" --target qrw-installer > "$windows_dir/installer.log" ||
        { cat "$windows_dir/installer.log" >&2; exit 1; }
    mv -t "$dist" "$windows_dir"/QRW-Compressor-*-windows-x64-setup.exe
    show "$dist"/QRW-Compressor-*-windows-x64.zip "$dist"/QRW-Compressor-*-windows-x64-setup.exe
}

package_arm64() {
    [ ! -f "$arm64_dir/CMakeCache.txt" ] || cmake "$arm64_dir" > /dev/null
    nice "$root/scripts/build-arm64.sh" \
        QRWCompressor_VST3 QRWCompressor_LV2 QRWCompressor_Standalone qrw-render qrw-manpages
    rm -f "$dist"/qrw-compressor_*_arm64.deb "$dist"/QRW-Compressor-*-linux-aarch64.tar.gz
    run_cpack "$arm64_dir"
    check_debs arm64
    show "$dist"/qrw-compressor_*_arm64.deb "$dist"/QRW-Compressor-*-linux-aarch64.tar.gz
}

# Packs a build with CPack into dist/. CPack builds the tree first, so it takes the tree's lock as
# scripts/build.sh does.
run_cpack() {
    local staging="$1/cpack"
    rm -rf "$staging"
    (cd "$1" && flock .build-lock cpack -B "$staging" > cpack.log) || { cat "$1/cpack.log" >&2; exit 1; }
    find "$staging" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.tar.gz' -o -name '*.zip' \) \
        -exec mv -t "$dist" {} +
}

# The Debian packages of one architecture must pass lintian.
check_debs() {
    local deb
    for deb in "$dist"/*_"$1".deb; do
        echo "== lintian $(basename "$deb")"
        lintian --fail-on error,warning --tag-display-limit 0 "$deb"
    done
}

# Lists packages with their sizes and contents.
show() {
    local package
    for package in "$@"; do
        echo "== $(basename "$package"): $(du -h "$package" | cut -f1)"
        case "$package" in
            *.deb) dpkg-deb --info "$package" | sed -n 's/^ \(Depends\|Installed-Size\):/  \1:/p'
                   dpkg-deb --contents "$package" | sed -E 's/^([^ ]+ +){5}/  /' ;;
            *.exe) echo "  the zip's files; tests/windows-installer-test.sh installs and removes it" ;;
            *)     (cd "$dist" && cmake -E tar tf "$package") | sed 's/^/  /' ;;
        esac
    done
}

if [ "${platforms[0]}" = "--linux-build" ]; then
    build_linux
    exit 0
fi

# Every platform packaged together starts from an empty dist/.
[ $# -gt 0 ] || rm -rf "$dist"
mkdir -p "$dist"
for platform in "${platforms[@]}"; do
    "package_$platform"
done
