#!/usr/bin/env bash
# The Windows installer from dist/ (scripts/package.sh), under Wine, in a Wine prefix made new for
# the run (build/windows/installer-test):
#   - its version resource, its machine type (x64: 32-bit Windows refuses to start it) and the
#     manifest's request for administrator rights;
#   - a silent install (/S): the bundle, the application, the shortcut and the uninstall entry with
#     its values, the installed files the same as the zip's;
#   - the host-level suite's identity, parameter and audio tests against the installed bundle;
#   - a preset saved by the installed qrw-render.exe into the user's application data, where the
#     plug-in keeps them;
#   - the same installer again: one entry, the same files;
#   - an older version with two files that this one lacks (made from the build's configured script),
#     then this installer over it: one entry, this version's, and exactly this version's files;
#   - a silent uninstall through the entry's QuietUninstallString: every file, folder, shortcut and
#     key it installed is gone, the preset is still there, and nothing else has changed.
# The host suite is the Windows build's (scripts/test-windows.sh has built it), the script of the
# older version the build's (scripts/package.sh has configured it and staged its files).
# Usage: tests/windows-installer-test.sh [installer.exe]
set -euo pipefail
export LC_ALL=C

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
windows_dir="$root/build/windows"
installer="${1:-$(find "$root/dist" -name 'QRW-Compressor-*-windows-x64-setup.exe' -print -quit)}"
zip="$(find "$root/dist" -name 'QRW-Compressor-*-windows-x64.zip' -print -quit)"
host_suite="$windows_dir/tests/host/windows/qrw-host-tests_artefacts/Release/qrw-host-tests.exe"
script="$windows_dir/packaging/installer/installer.nsi"

[ -f "$installer" ] || { echo "windows-installer-test: no installer: run scripts/package.sh first" >&2; exit 1; }
[ -f "$zip" ] || { echo "windows-installer-test: no zip beside the installer" >&2; exit 1; }
[ -f "$host_suite" ] || { echo "windows-installer-test: no Windows host suite: run scripts/test-windows.sh first" >&2; exit 1; }
[ -f "$script" ] || { echo "windows-installer-test: no configured installer script: run scripts/package.sh first" >&2; exit 1; }

"$root/scripts/install-deps.sh" wine64 libimage-exiftool-perl icoutils unzip xvfb nsis

passes=0
failures=0
check() {
    local what="$1"; shift
    if "$@"; then
        echo "  ok: $what"
        passes=$((passes + 1))
    else
        echo "  FAILED: $what"
        failures=$((failures + 1))
    fi
}

# ---------------------------------------------------------------------------------------------
echo "== $(basename "$installer") itself"
exif() { exiftool -s3 "-$1" "$installer"; }
version="$(basename "$installer" | sed -E 's/^QRW-Compressor-(.*)-windows-x64-setup\.exe$/\1/')"
export version
check "its machine type is x64 ($(exif MachineType))" [ "$(exif MachineType)" = "AMD AMD64" ]
check "CompanyName Quarnwell" [ "$(exif CompanyName)" = "Quarnwell" ]
check "ProductName QRW Compressor" [ "$(exif ProductName)" = "QRW Compressor" ]
check "FileDescription QRW Compressor Setup" [ "$(exif FileDescription)" = "QRW Compressor Setup" ]
check "ProductVersion and FileVersion $version" [ "$(exif ProductVersion) $(exif FileVersion)" = "$version $version" ]
check "fixed versions $version.0" [ "$(exif ProductVersionNumber) $(exif FileVersionNumber)" = "$version.0 $version.0" ]
check "its manifest asks for administrator rights" \
    grep -q 'level="requireAdministrator"' <(wrestool --extract --raw --type=24 "$installer")
check "an icon group of its own" [ "$(wrestool --list --type=14 "$installer" | wc -l)" -eq 1 ]

# ---------------------------------------------------------------------------------------------
# A new 64-bit prefix, without the engines Wine would offer to download and without the desktop
# entries Wine's menu builder would write into the Linux user's home for the Start-menu shortcut.
export WINEPREFIX="$windows_dir/installer-test/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

"$wineserver" -k 2> /dev/null || true
rm -rf "$windows_dir/installer-test"
mkdir -p "$windows_dir/installer-test"
"$wine" wineboot --init 2> /dev/null
"$wineserver" -w
trap '"$wineserver" -k 2> /dev/null || true' EXIT

drive_c="$WINEPREFIX/drive_c"
run() { "$wine" "$@" 2> /dev/null; }
unix_path() { "$wine" winepath -u "$1" 2> /dev/null; }
windows_variable() { "$wine" cmd /c echo "%$1%" 2> /dev/null | tr -d '\r'; }

common_files="$(windows_variable CommonProgramFiles)"
program_files="$(windows_variable ProgramFiles)"
app_data="$(windows_variable APPDATA)"
bundle="$common_files\\VST3\\QRW Compressor.vst3"
app_folder="$program_files\\Quarnwell\\QRW Compressor"
shortcut="$(windows_variable ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs\\QRW Compressor.lnk"
preset="$app_data\\Quarnwell\\QRW Compressor\\Presets\\Before uninstalling.qrwpreset"
temp="$(realpath --relative-to="$drive_c" "$(unix_path "$(windows_variable TEMP)")")"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarnwell QRW Compressor'

# Everything in drive C but Windows' own folder and the temporary folders (where the uninstaller
# runs from a copy of itself, which Windows deletes at the next start): the folders with a "/" at
# the end, the files with their checksums after a tab.
snapshot() {
    (cd "$drive_c" && find . \( -path ./windows -o -path "./$temp" \) -prune -o -print0 |
        sort -z | xargs -0 -n 64 sh -c 'for p; do
            if [ -f "$p" ]; then printf "%s\t%s\n" "$p" "$(md5sum < "$p" | cut -c1-32)"; else printf "%s/\n" "$p"; fi
        done' sh) | sort
}
# The files and folders an installation added to the prefix.
installed_paths() { comm -13 "$windows_dir/installer-test/before.txt" <(snapshot); }
# One value of the uninstall key. Wine's reg now and then prints nothing for a value that is there
# (once in many runs, with the whole key listed correctly just before), so an empty answer is
# asked again before it counts.
query() {
    local value=""
    for _ in 1 2 3; do
        value="$(run reg query "$key" /v "$1" | tr -d '\r' | sed -nE "s/^ +$1 +REG_[A-Z]+ +//p")"
        [ -z "$value" ] || break
    done
    printf '%s\n' "$value"
}
entries() { run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' | tr -d '\r' | grep -c 'QRW Compressor$' || true; }

snapshot > "$windows_dir/installer-test/before.txt"

# ---------------------------------------------------------------------------------------------
echo "== silent install"
status=0
run "$installer" /S || status=$?
"$wineserver" -w
check "the installer exits with 0 (it did with $status)" [ "$status" -eq 0 ]

zip_files="$windows_dir/installer-test/zip"
unzip -q "$zip" -d "$zip_files"
zip_files="$(find "$zip_files" -mindepth 1 -maxdepth 1 -type d)"

module="Contents/x86_64-win/QRW Compressor.vst3"
check "the bundle in $bundle, its module the zip's" \
    cmp -s "$(unix_path "$bundle")/$module" "$zip_files/QRW Compressor.vst3/$module"
check "nothing else in the bundle" \
    [ "$(cd "$(unix_path "$bundle")" && find . -type f)" = "./$module" ]
for file in "QRW Compressor.exe" qrw-render.exe README.md LICENSE; do
    check "$file in $app_folder, the zip's" cmp -s "$(unix_path "$app_folder")/$file" "$zip_files/$file"
done
check "the uninstaller in $app_folder" [ -f "$(unix_path "$app_folder")/Uninstall.exe" ]
check "the shortcut $shortcut to the application" \
    grep -qxF "$app_folder\\QRW Compressor.exe" <(strings "$(unix_path "$shortcut")")

installed="$(installed_paths)"
installed_files="$(grep -v '/$' <<< "$installed" | cut -f1)"
echo "  the installation added $(wc -l <<< "$installed_files") files:"
sed 's/^/    /' <<< "$installed_files"
check "7 files, no others" [ "$(wc -l <<< "$installed_files")" -eq 7 ]

echo "  $key:"
run reg query "$key" | tr -d '\r' | sed -n 's/^    /    /p'
check "DisplayName" [ "$(query DisplayName)" = "QRW Compressor" ]
check "DisplayVersion" [ "$(query DisplayVersion)" = "$version" ]
check "Publisher" [ "$(query Publisher)" = "Quarnwell" ]
check "DisplayIcon" [ "$(query DisplayIcon)" = "$app_folder\\Uninstall.exe,0" ]
check "InstallLocation" [ "$(query InstallLocation)" = "$app_folder" ]
check "UninstallString" [ "$(query UninstallString)" = "\"$app_folder\\Uninstall.exe\"" ]
check "QuietUninstallString" [ "$(query QuietUninstallString)" = "\"$app_folder\\Uninstall.exe\" /S" ]
# Counted in whole KiB file by file, as the installer does, it may be a few KiB less than the sum.
installed_kib=$(cd "$drive_c" && tr '\n' '\0' <<< "$installed_files" | xargs -0 stat -c %s -- | awk '{ s += $1 } END { print int(s / 1024) }')
size_kib=$(( $(query EstimatedSize) ))
check "EstimatedSize $size_kib KiB, the installed files' $installed_kib KiB" \
    [ "$size_kib" -le "$installed_kib" -a "$size_kib" -ge $((installed_kib - 7)) ]

# ---------------------------------------------------------------------------------------------
echo "== the host-level suite against the installed bundle"
status=0
QRW_HOST_VST3="$bundle" xvfb-run -a -s "-screen 0 1280x1024x24" "$wine" "$host_suite" --gtest_brief=1 \
    --gtest_filter='*ScanFindsOneEffectByTheVendor*:*ListsTheParametersAndTheClientsBypass*:*RendersTheSameSamplesAsTheProcessorInProcess*:Vst3Module.FactoryDescribesTheEffect:Vst3Module.CreatesItsEditorAt100Percent' \
    2> /dev/null | tr -d '\r' | sed 's/^/  /' || status=$?
"$wineserver" -w
check "the suite passes with the installed plug-in" [ "$status" -eq 0 ]

echo "== a preset saved into the user's application data by the installed qrw-render.exe"
run "$app_folder\\qrw-render.exe" --set cp_threshold=-21 --save-preset "$preset" > /dev/null
check "$preset" [ -f "$(unix_path "$preset")" ]
check "qrw-render.exe lists it among the user's presets" \
    grep -q "Before uninstalling" <(run "$app_folder\\qrw-render.exe" --list-presets)

# ---------------------------------------------------------------------------------------------
echo "== the same installer again, silently"
first="$(installed_paths)"
status=0
run "$installer" /S || status=$?
"$wineserver" -w
check "the installer exits with 0 (it did with $status)" [ "$status" -eq 0 ]
check "one entry in the uninstall list ($(entries))" [ "$(entries)" -eq 1 ]
# A shortcut holds the times of the file it points to, which the installation has just written.
without_link_times() { sed -E 's/(\.lnk)\t.*$/\1/'; }
check "the same files, folders and contents as after the first installation (the shortcut's times aside)" \
    diff <(without_link_times <<< "$first") <(installed_paths | without_link_times)
check "the entry's values as before" [ "$(query DisplayVersion) $(query InstallLocation)" = "$version $app_folder" ]

# ---------------------------------------------------------------------------------------------
echo "== an older version with files this one lacks, then this installer over it"
# The build's script as version 0.9.0, with a file in the application's folder and one in the
# bundle that this version does not have, each removed by that version's own uninstaller.
old="$windows_dir/installer-test/old"
mkdir -p "$old"
export old
echo "0.9.0" > "$old/notes-0.9.txt"
echo "{}" > "$old/moduleinfo-0.9.json"
perl -0p \
    -e 's/^!define VERSION "\Q$ENV{version}\E"$/!define VERSION "0.9.0"/m or die "VERSION";' \
    -e 's/^(VI(?:Product|File)Version) ".*"$/$1 "0.9.0.0"/mg == 2 or die "VIVersion";' \
    -e 's/^OutFile .*$/OutFile "$ENV{old}\/setup-0.9.0.exe"/m or die "OutFile";' \
    -e 's/^SetCompressor .*$/SetCompressor zlib/m or die "SetCompressor";' \
    -e 's/^(    File "\$\{FILES\}\/README.md")$/    File "$ENV{old}\/notes-0.9.txt"\n    SetOutPath "\$COMMONFILES64\\VST3\\\$\{BUNDLE\}\\Contents\\Resources"\n    File "$ENV{old}\/moduleinfo-0.9.json"\n    SetOutPath "\$INSTDIR"\n$1/m or die "File";' \
    -e 's/^(    RMDir "\$COMMONFILES64\\VST3\\\$\{BUNDLE\}\\Contents")$/    Delete "\$COMMONFILES64\\VST3\\\$\{BUNDLE\}\\Contents\\Resources\\moduleinfo-0.9.json"\n    RMDir "\$COMMONFILES64\\VST3\\\$\{BUNDLE\}\\Contents\\Resources"\n$1/m or die "RMDir";' \
    -e 's/^(    Delete "\$INSTDIR\\README.md")$/    Delete "\$INSTDIR\\notes-0.9.txt"\n$1/m or die "Delete";' \
    "$script" > "$old/installer.nsi"
makensis -V2 -WX "$old/installer.nsi"
run "$old/setup-0.9.0.exe" /S
"$wineserver" -w
check "version 0.9.0 replaced this one: one entry, its own" [ "$(entries) $(query DisplayVersion)" = "1 0.9.0" ]
check "with its two files" \
    [ -f "$(unix_path "$app_folder")/notes-0.9.txt" -a -f "$(unix_path "$bundle")/Contents/Resources/moduleinfo-0.9.json" ]
status=0
run "$installer" /S || status=$?
"$wineserver" -w
check "this installer over it exits with 0 (it did with $status)" [ "$status" -eq 0 ]
check "one entry, of version $version ($(entries), $(query DisplayVersion))" [ "$(entries) $(query DisplayVersion)" = "1 $version" ]
check "exactly the files and folders of this version, none of the older one's" \
    diff <(without_link_times <<< "$first") <(installed_paths | without_link_times)

# ---------------------------------------------------------------------------------------------
echo "== silent uninstall, with the entry's QuietUninstallString"
# The uninstaller copies itself into the temporary folder and runs from there, so the first
# program returns at once: Wine's server waits for the copy.
quiet="$(query QuietUninstallString)"
uninstaller="${quiet#\"}"
uninstaller="${uninstaller%%\"*}"
read -r -a arguments <<< "${quiet#\""$uninstaller"\"}"
status=0
run "$uninstaller" "${arguments[@]}" || status=$?
"$wineserver" -w
check "the uninstaller exits with 0 (it did with $status)" [ "$status" -eq 0 ]
left="$(installed_paths)"
check "the uninstall key is gone" [ "$(entries)" -eq 0 ]
echo "  left in drive C since before the installation:"
sed 's/^/    /' <<< "$left"
check "nothing but the preset and its folders is left" \
    diff <(cut -f1 <<< "$left" | sed 's,/$,,' | sort) \
         <(cd "$drive_c" && find "./$(realpath --relative-to="$drive_c" "$(unix_path "$app_data")")/Quarnwell" | sort)
check "the preset is as it was saved" grep -qF "$(grep 'Before uninstalling' <<< "$first")" <<< "$left"

echo "installer: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
