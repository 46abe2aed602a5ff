#!/usr/bin/env bash
# Checks what Windows binaries of the build import and export, as read from the files by objdump:
# each imports DLLs of Windows itself only (the C and C++ runtimes, threads and image libraries are
# linked in statically), and the VST3 module exports the entry points that VST3 hosts call.
# Usage: check-imports.sh path/to/objdump module.vst3 program.exe...
set -uo pipefail

objdump="$1"
shift
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# DLLs that every 64-bit Windows installation has in its system folder.
system_dlls=(
    advapi32.dll comctl32.dll comdlg32.dll crypt32.dll d2d1.dll d3d11.dll dwmapi.dll dwrite.dll
    dxgi.dll gdi32.dll imm32.dll iphlpapi.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll
    opengl32.dll rpcrt4.dll setupapi.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll
    winhttp.dll wininet.dll winmm.dll ws2_32.dll wsock32.dll
)

for binary in "$@"; do
    name="$(basename "$binary")"
    headers="$("$objdump" -p "$binary")" || { fail "$name: objdump cannot read it"; continue; }
    imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$headers" | tr '[:upper:]' '[:lower:]' | sort -u)"

    [ -n "$imports" ] || fail "$name: no import table"
    for dll in $imports; do
        [[ " ${system_dlls[*]} " == *" $dll "* ]] || fail "$name imports $dll, which Windows does not have"
    done
    echo "$name imports: $(paste -s -d ' ' <<< "$imports")"

    if [[ "$name" == *.vst3 ]]; then
        for entry in GetPluginFactory InitDll ExitDll; do
            grep -Eq "^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]+$entry\$" <<< "$headers" ||
                fail "$name does not export $entry"
        done
    fi
done

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
