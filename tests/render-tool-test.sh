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

# The parameter table of --help: every row has its ID, name, range and default apart.
expect_exit 0 --help
grep -q '^  cp_sc_external  ' "$work/stdout" || fail "--help does not list cp_sc_external apart from its name"
[ "$(grep -c '^  cp_' "$work/stdout")" -ge 13 ] || fail "--help lists too few parameters"
joined="$(grep '^  cp_' "$work/stdout" | grep -Ev '^  cp_[a-z_]+ {2,}[^ ](.*[^ ])? {2,}-?[0-9.]+ to -?[0-9.]+ {2,}default ' || true)"
[ -z "$joined" ] || fail "--help rows whose fields run together: $joined"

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

# Under a locale with a decimal comma (the tool takes the user's locale, as hosts do), settings,
# states and presets read and write exactly as under "C", in both directions.
comma_locale="$(locale -a 2>/dev/null | grep -ix 'de_DE\.utf-\?8' | head -n 1 || true)"
if [ -n "$comma_locale" ]; then
    fractional=(--set cp_threshold=-20.5 --set cp_ratio=4.5 --set cp_attack=12.5)
    mkdir -p "$work/c" "$work/comma"
    LC_ALL=C expect_exit 0 "${fractional[@]}" --save-state "$work/c.state" --save-preset "$work/c/fractional.qrwpreset"
    LC_ALL="$comma_locale" expect_exit 0 "${fractional[@]}" --save-state "$work/comma.state" --save-preset "$work/comma/fractional.qrwpreset"
    grep -aq 'id="cp_threshold" value="-20.5"' "$work/c.state" || fail "the state lacks the threshold of --set"
    grep -aq 'id="cp_ratio" value="4.5"' "$work/comma.state" || fail "--set under a comma locale lost the ratio"
    cmp -s "$work/c.state" "$work/comma.state" || fail "the saved state depends on the locale"
    cmp -s "$work/c/fractional.qrwpreset" "$work/comma/fractional.qrwpreset" || fail "the saved preset depends on the locale"

    LC_ALL="$comma_locale" expect_exit 0 --load-state "$work/c.state" --save-state "$work/c-in-comma.state"
    LC_ALL=C expect_exit 0 --load-state "$work/comma.state" --save-state "$work/comma-in-c.state"
    LC_ALL="$comma_locale" expect_exit 0 --preset "$work/c/fractional.qrwpreset" --save-state "$work/preset-in-comma.state"
    for restored in c-in-comma comma-in-c preset-in-comma; do
        grep -aq 'id="cp_attack" value="12.5"' "$work/$restored.state" || fail "$restored: the attack was lost"
    done
    cmp -s "$work/c.state" "$work/c-in-comma.state" || fail "a state saved under C changed when loaded under $comma_locale"
    cmp -s "$work/comma.state" "$work/comma-in-c.state" || fail "a state saved under $comma_locale changed when loaded under C"
    LC_ALL="$comma_locale" expect_exit 2 --set cp_ratio=4,5 "$work/keep.wav" "$work/o.wav"
else
    echo "SKIP: no de_DE.UTF-8 locale (scripts/install-deps.sh makes it): the comma-locale checks did not run"
fi

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
