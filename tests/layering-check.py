#!/usr/bin/env python3
"""Every layer reads only the headers of the layers it is built on, as the compiler read them.

Ninja keeps, for each object file, every header its compile read (`ninja -t deps`). For the
objects of each layer's library, every header under the source root must belong to that layer or
to one below it, through any chain of includes, and the DSP units' JUCE headers must come from
the modules they are built on. Headers of the build tree (generated, precompiled) and of the
system are not a layer's.

Usage: layering-check.py <ninja> <build dir> <source root> <JUCE modules dir>
"""
import os
import re
import subprocess
import sys

# The folders under the source root that each layer's objects may read: its own and those of the
# layers below it, since the compiler reads what the headers of those include in turn.
ALLOWED = {
    "dsp": {"dsp"},
    "state": {"state"},
    "ui": {"ui"},
    "editor": {"editor", "state", "ui"},
    "plugin": {"plugin", "editor", "state", "ui", "dsp"},
}

# The JUCE modules that the DSP units are built on: audio basics and DSP, and what those need.
DSP_JUCE_MODULES = {"juce_core", "juce_audio_basics", "juce_audio_formats", "juce_dsp"}

# The faults shown for each object: the first includes that reach up tell where to look.
SHOWN = 12

# The first line of an object's record: "<object>: #deps <n>, deps mtime <t> (VALID|STALE)".
RECORD = re.compile(r"^(?P<object>.*CMakeFiles/qrw_(?P<layer>\w+)\.dir/.*): #deps \d+, deps mtime \d+ \((?P<state>\w+)\)$")


def folder_under(path, root):
    """The first folder of `path` below `root`, or None when `path` is not below it."""
    relative = os.path.relpath(path, root)
    return None if relative == os.pardir or relative.startswith(os.pardir + os.sep) else relative.split(os.sep)[0]


def main(ninja, build_dir, source_root, juce_modules):
    build_dir, source_root, juce_modules = (os.path.realpath(p) for p in (build_dir, source_root, juce_modules))

    if not os.path.isfile(os.path.join(build_dir, "build.ninja")):
        print(f"layering: {build_dir} is not a Ninja build: the check reads Ninja's record of the headers each compile read")
        return 1

    def ninja_tool(*arguments):
        return subprocess.run([ninja, "-C", build_dir, "-t", *arguments], check=True, capture_output=True, text=True).stdout

    # The log keeps the records of objects that the build no longer makes (a source moved to
    # another library): only the objects of the current build count.
    built = {line.rpartition(": ")[0] for line in ninja_tool("targets", "all").splitlines()}
    records = ninja_tool("deps")

    objects = {layer: 0 for layer in ALLOWED}
    faults = {}  # object (or target) -> what is wrong with it
    layer = None

    for line in records.splitlines():
        if not line.startswith(" "):
            match = RECORD.match(line)
            layer = match["layer"] if match and match["layer"] in ALLOWED and match["object"] in built else None
            if layer:
                obj = match["object"]
                objects[layer] += 1
                if match["state"] != "VALID":
                    faults.setdefault(obj, []).append("its record is out of date (the object is newer, or gone): build again first")
            continue

        if layer is None or not line.strip():
            continue

        header = os.path.normpath(os.path.join(build_dir, line.strip()))

        module = folder_under(header, juce_modules)
        if module is not None:
            if layer == "dsp" and module not in DSP_JUCE_MODULES:
                faults.setdefault(obj, []).append(f"reads JUCE's {os.path.relpath(header, juce_modules)}: dsp/ uses only {', '.join(sorted(DSP_JUCE_MODULES))}")
            continue

        if folder_under(header, build_dir) is not None:
            continue

        folder = folder_under(header, source_root)
        if folder is not None and folder not in ALLOWED[layer]:
            faults.setdefault(obj, []).append(f"reads {os.path.relpath(header, source_root)}: {layer}/ may read only {', '.join(f'{folder}/' for folder in sorted(ALLOWED[layer]))}")

    for layer, count in objects.items():
        if count == 0:
            faults[f"qrw_{layer}"] = [f"no dependency records in {build_dir}: build it first, with Ninja"]

    if faults:
        print(f"layering: {len(faults)} object(s) or target(s) reach above their layer or cannot be checked:")
        for where, problems in faults.items():
            print(f"{where}:")
            print("".join(f"    {problem}\n" for problem in problems[:SHOWN]), end="")
            if len(problems) > SHOWN:
                print(f"    ... and {len(problems) - SHOWN} more")
        return 1

    summary = ", ".join(f"qrw_{layer} {count}" for layer, count in objects.items())
    print(f"layering: every header each layer's objects read is its own or below it ({summary} objects)")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip().splitlines()[-1])
    sys.exit(main(*sys.argv[1:]))
