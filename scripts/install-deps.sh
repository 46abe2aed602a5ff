#!/usr/bin/env bash
# Installs the Debian packages that building, testing and rendering need, and any packages named
# as arguments (what the Windows build and the packaging add), and makes the decimal-comma locale
# the locale tests run under. Idempotent: it asks apt only for what is missing.
# Usage: scripts/install-deps.sh [more packages...]
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache mold pkg-config python3
    juce-modules-source
    libgtest-dev libbenchmark-dev
    xvfb locales
    lv2-dev sordi
    clang libclang-rt-14-dev
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    # Installed, or installed with its triggers still to run: while another apt installs compilers,
    # ccache waits on a trigger to link them, and must not be installed again beside that apt. A
    # package installed for two architectures (arm64 too) has a line for each.
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null |
        grep -qE "^install ok (installed|triggers-pending|triggers-awaited)$" || missing+=("$package")
done

# The tests' locale with a decimal comma.
comma_locale=de_DE.UTF-8
has_comma_locale() { locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; }

[ ${#missing[@]} -eq 0 ] && has_comma_locale && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]} $comma_locale" >&2; exit 1; }
    sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! has_comma_locale; then
    echo "install-deps: making the locale $comma_locale"
    "${sudo_cmd[@]}" localedef -i de_DE -c -f UTF-8 "$comma_locale" || has_comma_locale
fi
