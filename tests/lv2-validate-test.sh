#!/usr/bin/env bash
# The LV2 bundle's description checked by lv2_validate against the installed LV2 vocabularies.
# It allows exactly one kind of report: lv2:portProperty lv2:enumeration or lv2:toggled on the
# choice and switch parameters. LV2 gives parameters no other way to say it, and
# hosts read it there (see the LV2 mends in cmake/JuceMends.cmake); every other report fails.
# Usage: lv2-validate-test.sh "path/to/QRW Compressor.lv2"
set -uo pipefail

bundle="$1"

if ! command -v lv2_validate > /dev/null || ! command -v sord_validate > /dev/null; then
    echo "SKIP: lv2_validate and sord_validate are missing (scripts/install-deps.sh installs lv2-dev and sordi)"
    exit 0
fi

report="$(cd "$bundle" && lv2_validate manifest.ttl dsp.ttl ui.ttl 2>&1)"
lv2core="http://lv2plug.in/ns/lv2core#"
plugin="https://www.quarnwell.com/plugins/qrw-compressor"

# Each report is "error: <what>" and then its subject, predicate and object, one a line.
unexpected="$(printf '%s\n' "$report" | awk -v core="$lv2core" -v plugin="$plugin" '
    /^error: / { what = $0; n = 0; next }
    what != "" {
        field[++n] = $1
        if (n == 3) {
            allowed = what == "error: Subject not in domain <" core "Port>" \
                && field[1] ~ ("^" plugin ":cp_(auto|color|sc_external|sc_listen|channels|detector)$") \
                && field[2] == core "portProperty" \
                && (field[3] == core "enumeration" || field[3] == core "toggled")
            if (! allowed)
                print what " " field[1] " " field[2] " " field[3]
            what = ""
        }
    }')"

total="$(printf '%s\n' "$report" | sed -n 's/^Found \([0-9]*\) errors.*/\1/p')"
echo "lv2_validate: ${total:-?} reports, all of them lv2:portProperty on choice and switch parameters unless listed below"

if [ -z "$total" ]; then
    echo "FAIL: lv2_validate did not finish its report:"
    printf '%s\n' "$report" | tail -n 5
    exit 1
fi

if [ -n "$unexpected" ]; then
    echo "FAIL: lv2_validate reports:"
    printf '%s\n' "$unexpected"
    exit 1
fi

# Three choices and three switches: enumeration on each, toggled on each switch.
[ "$total" -le 9 ] || { echo "FAIL: $total reports"; exit 1; }
