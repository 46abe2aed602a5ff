#!/usr/bin/env bash
# Checks that our AVX kernels in Windows binaries never move a 256-bit value to or from the stack
# with an aligned move: GCC for MinGW-w64 aligns the stack to 16 bytes only, so such a move faults
# whenever the frame is not also 32-byte aligned. Our functions are those of namespace cp (their
# symbols start _ZN2cp or _ZNK2cp); the static libjpeg's hand-written AVX2 assembly aligns its own
# frame and is not ours to check. Each binary must hold our AVX code at all, else the check proves
# nothing. Usage: check-avx-stack.sh path/to/objdump binary...
set -uo pipefail

objdump="$1"
shift
failures=0

for binary in "$@"; do
    name="$(basename "$binary")"
    code="$("$objdump" -d --no-show-raw-insn "$binary")" || { echo "FAIL: $name: objdump cannot read it"; failures=$((failures + 1)); continue; }

    # Each instruction of ours on a 256-bit register, after the name of its function.
    ours="$(awk '/^[0-9a-f]+ <.*>:$/ { function_name = $2 }
                 /%ymm/ && function_name ~ /^<_ZNK?2cp/ { print function_name " " $0 }' <<< "$code")"
    functions=$(cut -d' ' -f1 <<< "$ours" | sort -u | grep -c .)
    aligned="$(grep -E '\svmov(aps|apd|dqa|ntps|ntpd|ntdq)\s' <<< "$ours" | grep -E '\(%r(sp|bp)\)')"

    if [ "$functions" -eq 0 ]; then
        echo "FAIL: $name holds none of our AVX code"
        failures=$((failures + 1))
    elif [ -n "$aligned" ]; then
        echo "FAIL: $name moves 256-bit values on the stack with aligned moves:"
        echo "$aligned" | head -20
        failures=$((failures + 1))
    else
        echo "$name: $functions of our functions use 256-bit registers, none with an aligned move on the stack"
    fi
done

exit $((failures > 0))
