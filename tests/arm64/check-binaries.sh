#!/usr/bin/env bash
# Checks the shipped aarch64 binaries: each is an AArch64 ELF file for Linux that loads through
# the aarch64 dynamic loader and needs only the C and C++ runtimes and the few libraries the
# x86-64 build needs too (ALSA, FreeType, libpng, libjpeg, zlib), all of them in every 64-bit
# Debian-based system, Raspberry Pi OS included. Prints what it finds for each.
# Usage: check-binaries.sh BINARY...
set -euo pipefail

allowed='^(libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1|ld-linux-aarch64\.so\.1|libasound\.so\.2|libfreetype\.so\.6|libpng16\.so\.16|libjpeg\.so\.62|libz\.so\.1)$'
status=0

for binary in "$@"; do
    name="$(basename "$binary")"
    [ -f "$binary" ] || { echo "  $name: missing"; status=1; continue; }

    machine="$(readelf -h "$binary" | sed -n 's/^ *Machine: *//p')"
    interpreter="$(readelf -l "$binary" | sed -n 's/^ *\[Requesting program interpreter: \(.*\)\]/\1/p')"
    needed="$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | paste -s -d ' ')"
    newest_glibc="$(readelf -V "$binary" | grep -o 'GLIBC_[0-9.]*' | sort -u -V | tail -n 1)"

    echo "  $name: $(file -b "$binary" | cut -d, -f1-2)"
    echo "    needs: $needed (newest symbol version $newest_glibc)${interpreter:+; loader $interpreter}"

    [ "$machine" = "AArch64" ] || { echo "    not an AArch64 binary: $machine"; status=1; }
    [ -z "$interpreter" ] || [ "$interpreter" = /lib/ld-linux-aarch64.so.1 ] ||
        { echo "    unexpected loader $interpreter"; status=1; }

    for library in $needed; do
        [[ "$library" =~ $allowed ]] || { echo "    unexpected library $library"; status=1; }
    done
done

exit "$status"
