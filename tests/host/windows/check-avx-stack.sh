#!/usr/bin/env bash
# Checks that the AVX code of Windows binaries never moves a 256-bit value to or from the stack
# with an aligned move: GCC for MinGW-w64 aligns the stack to 16 bytes only, so such a move
# faults whenever the frame is not also 32-byte aligned. Each binary must hold AVX code at all
# (else the check proves nothing). Usage: check-avx-stack.sh path/to/objdump binary...
set -uo pipefail

objdump="$1"
shift
failures=0

for binary in "$@"; do
    name="$(basename "$binary")"
    code="$("$objdump" -d --no-show-raw-insn "$binary")" || { echo "FAIL: $name: objdump cannot read it"; failures=$((failures + 1)); continue; }

    avx=$(grep -c '%ymm' <<< "$code")
    aligned=$(grep -E '\svmov(aps|apd|dqa|ntps|ntpd|ntdq)\s' <<< "$code" | grep '%ymm' | grep -E '\(%r(sp|bp)\)')

    if [ "$avx" -eq 0 ]; then
        echo "FAIL: $name has no AVX code"
        failures=$((failures + 1))
    elif [ -n "$aligned" ]; then
        echo "FAIL: $name moves 256-bit values on the stack with aligned moves:"
        echo "$aligned" | head -20
        failures=$((failures + 1))
    else
        echo "$name: $avx instructions on 256-bit registers, none an aligned move on the stack"
    fi
done

exit $((failures > 0))
