#!/usr/bin/env bash
# End-to-end checks of qrw-render: renders, presets, saved states and its answers to bad input.
# Usage: render-tool-test.sh path/to/qrw-render
set -uo pipefail

render="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# The user's presets are a folder of this run's own, never the real one.
export QRW_PRESET_DIR="$work/presets"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the tool and expects exit code $1 and, for failures, exactly one line on stderr.
expect_exit() {
    local expected="$1"; shift
    "$render" "$@" > "$work/stdout" 2> "$work/stderr"
    local code=$?
    [ "$code" -eq "$expected" ] || fail "'$*' exited $code, expected $expected: $(cat "$work/stderr")"
    if [ "$expected" -ne 0 ] && [ "$(wc -l < "$work/stderr")" -ne 1 ]; then
        fail "'$*' wrote $(wc -l < "$work/stderr") lines to stderr"
    fi
}

expect_exit 0 --version
grep -qx "qrw-render [0-9]*\.[0-9]*\.[0-9]*" "$work/stdout" || fail "--version does not print the version"

expect_exit 0 --demo "$work/demo.wav"
grep -q "latency" "$work/stdout" || fail "demo summary lacks the latency"
grep -q "max gain reduction" "$work/stdout" || fail "demo summary lacks the gain reduction"

expect_exit 0 --preset "Vocal: upfront" --set cp_color=2 --block 64 "$work/demo.wav" "$work/vocal.wav"
grep -q "Vocal: upfront" "$work/stdout" || fail "preset not reported"
[ "$(stat -c %s "$work/vocal.wav")" -gt 1000 ] || fail "no output written"

# A saved state loads back to the same parameters and name: saving it again gives the same bytes.
expect_exit 0 --preset "Drum bus: glue" --set cp_threshold=-31.5 --save-state "$work/a.state"
expect_exit 0 --load-state "$work/a.state" --save-state "$work/b.state"
cmp -s "$work/a.state" "$work/b.state" || fail "state did not round-trip"
expect_exit 0 --save-state "$work/init.state"
cmp -s "$work/a.state" "$work/init.state" && fail "state ignores the preset"

# Preset files: written from the settings, applied again to the same settings, listed and found
# by name in the user's folder.
expect_exit 0 --preset "Drum bus: glue" --set cp_threshold=-31.5 --save-preset "$work/glue.qrwpreset"
grep -q 'value="-31.5 dB"' "$work/glue.qrwpreset" || fail "preset file lacks the threshold in dB"
mkdir -p "$work/again" "$QRW_PRESET_DIR/Mine"
expect_exit 0 --preset "$work/glue.qrwpreset" --save-preset "$work/again/glue.qrwpreset"
cmp -s "$work/glue.qrwpreset" "$work/again/glue.qrwpreset" || fail "preset file did not round-trip"
cp "$work/glue.qrwpreset" "$QRW_PRESET_DIR/Mine/"
printf 'junk' > "$QRW_PRESET_DIR/broken.qrwpreset"
expect_exit 0 --list-presets
grep -q "^  Mine/glue$" "$work/stdout" || fail "--list-presets does not list the user's preset"
grep -q "^  broken  (not an XML file)$" "$work/stdout" || fail "--list-presets does not say why a preset is broken"
expect_exit 0 --preset "Mine/glue" --demo "$work/mine.wav"
grep -q "glue" "$work/stdout" || fail "user preset not reported"
expect_exit 1 --preset "$QRW_PRESET_DIR/broken.qrwpreset" --demo "$work/o.wav"
expect_exit 1 --preset "$work/missing.qrwpreset" --demo "$work/o.wav"

# Bad input: one line, non-zero exit, and the input file is never touched.
cp "$work/demo.wav" "$work/keep.wav"
before="$(md5sum < "$work/keep.wav")"
printf 'not audio at all' > "$work/text.wav"

expect_exit 1 "$work/missing.wav" "$work/o.wav"
expect_exit 1 "$work/text.wav" "$work/o.wav"
expect_exit 2 --set cp_nothing=1 "$work/keep.wav" "$work/o.wav"
expect_exit 2 --set cp_ratio=50 "$work/keep.wav" "$work/o.wav"
expect_exit 2 --set cp_ratio=abc "$work/keep.wav" "$work/o.wav"
expect_exit 2 "$work/keep.wav" "$work/keep.wav"
expect_exit 2 "$work/keep.wav" "$work/../$(basename "$work")/keep.wav"
expect_exit 2 --preset "Vocal upfront" "$work/keep.wav" "$work/o.wav"
grep -q "Vocal: upfront" "$work/stderr" || fail "unknown preset does not suggest the nearest name"
expect_exit 1 --load-state "$work/keep.wav" "$work/keep.wav" "$work/o.wav"
expect_exit 2 --block 0 "$work/keep.wav" "$work/o.wav"
expect_exit 2 --bogus

# The side-chain key: a WAV with $2 channels at $3 Hz and $4 frames of silence, written by hand.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
write_wav() {
    local bytes=$(($4 * $2 * 2))
    { printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '; le32 16; le16 1; le16 "$2"; le32 "$3"
      le32 $(($3 * $2 * 2)); le16 $(($2 * 2)); le16 16; printf 'data'; le32 "$bytes"; head -c "$bytes" /dev/zero; } > "$1"
}
write_wav "$work/key-mono.wav" 1 48000 1000
write_wav "$work/key-stereo-44k.wav" 2 44100 1000
write_wav "$work/key-3ch.wav" 3 48000 1000

expect_exit 0 --sidechain "$work/key-mono.wav" --set cp_sc_external=1 "$work/keep.wav" "$work/keyed.wav"
expect_exit 1 --sidechain "$work/missing.wav" "$work/keep.wav" "$work/o.wav"
expect_exit 1 --sidechain "$work/text.wav" "$work/keep.wav" "$work/o.wav"
expect_exit 1 --sidechain "$work/key-3ch.wav" "$work/keep.wav" "$work/o.wav"
expect_exit 1 --sidechain "$work/key-stereo-44k.wav" "$work/keep.wav" "$work/o.wav"
grep -q "44100 Hz" "$work/stderr" || fail "a key at another rate does not say so"

[ "$(md5sum < "$work/keep.wav")" = "$before" ] || fail "the input file changed"

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
