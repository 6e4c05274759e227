#!/usr/bin/env python3
"""Fails when a product source includes a header of a layer it may not use.

Every product folder belongs to one layer (LAYERS, first match wins); a layer
may include its own headers and those of the layers ALLOWED lists for it,
nothing else. Bare includes ("Foo.h") and headers outside the product
(toolkit, SDK, system) are not judged. A folder that no layer claims is an
error too, so a new folder gets its place in the table when it arrives.

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository root)
"""

import os
import re
import sys

# (layer, folder prefix or file path); the first entry that matches wins, so
# files singled out come before their folder.
LAYERS = [
    ("basictools", "basictools/"),
    ("ziptool", "ziptool/"),
    ("sndfile", "sndfile/"),
    ("platform", "platform/"),
    ("dsplib", "dsplib/"),
    ("engine-fx", "engine/fx/"),
    ("engine-voices", "engine/voices/"),
    ("engine-processor", "engine/processor/"),
    ("ipc", "ipc/"),
    ("plugin-interfaces", "wrapperlib/interfaces/"),
    # The GUI library's composition root knows every widget family.
    ("gui-composition", "jucevelkarolib/src/LibraryElementFactories.cpp"),
    # The GUI core: declarative UI, drawables, look and feel (the files at
    # the library's top), MIDI learn that every controlled widget carries.
    ("gui-core", "jucevelkarolib/src/DeclarativeUI/"),
    ("gui-core", "jucevelkarolib/src/graphics/"),
    ("gui-core", "jucevelkarolib/src/Midi/"),
    ("gui-core", re.compile(r"^jucevelkarolib/src/[^/]+$")),
    # The families above the core, one entry each, lowest first (GUI_FAMILIES
    # below gives their order). Widget families live in widgets/<family>/.
    ("gui-tooltips", "jucevelkarolib/src/widgets/tooltips/"),
    ("gui-sliders", "jucevelkarolib/src/widgets/sliders/"),
    ("gui-controls", "jucevelkarolib/src/widgets/controls/"),
    ("gui-dialogs", "jucevelkarolib/src/dialogs/"),
    ("gui-presets", "jucevelkarolib/src/Preset/"),
    ("gui-preset-browser", "jucevelkarolib/src/PresetBrowser/"),
    ("gui-projects", "jucevelkarolib/src/Project/"),
    ("gui-actions", "jucevelkarolib/src/actions/"),
    ("gui-debug", "jucevelkarolib/src/widgets/debug/"),
    ("gui-info", "jucevelkarolib/src/widgets/info/"),
    ("gui-cables", "jucevelkarolib/src/widgets/cables/"),
    ("gui-curves", "jucevelkarolib/src/widgets/curves/"),
    ("gui-filter-screens", "jucevelkarolib/src/widgets/filterScreen/"),
    ("gui-deprecated", "jucevelkarolib/src/widgets/deprecated/"),
    ("gui-envelopes", "jucevelkarolib/src/widgets/envelopes/"),
    ("gui-signals", "jucevelkarolib/src/widgets/signals/"),
    ("gui-keyboard", "jucevelkarolib/src/widgets/keyboard/"),
    ("gui-samples", "jucevelkarolib/src/widgets/samples/"),
    ("gui-sample-browser", "jucevelkarolib/src/SampleBrowser/"),
    # Folders of the library still without a family entry (those whose code
    # has not arrived yet): above every family.
    ("gui-families", "jucevelkarolib/src/"),
    ("plugin", "wrapperlib/src/"),
    ("product", "zam/"),
]

_LOW = {"basictools"}
_PLATFORM = _LOW | {"platform"}
_DSP = _PLATFORM | {"sndfile", "dsplib"}
_GUI_BASE = _PLATFORM | {"ziptool", "sndfile", "plugin-interfaces"}

# The GUI families in layer order: each may use those before it. An include
# against this order is a cycle between two families; the ones the tree has
# today are listed in CYCLES.
GUI_FAMILIES = ["gui-tooltips", "gui-sliders", "gui-controls", "gui-dialogs", "gui-presets",
                "gui-preset-browser", "gui-projects", "gui-actions", "gui-debug", "gui-info", "gui-cables", "gui-curves",
                "gui-filter-screens", "gui-deprecated", "gui-envelopes", "gui-signals", "gui-keyboard",
                "gui-samples", "gui-sample-browser", "gui-families"]
_GUI_LIBRARY = {"gui-core", "gui-composition"} | set(GUI_FAMILIES)

ALLOWED = {
    "basictools": set(),
    "ziptool": _LOW,
    "sndfile": _LOW,
    "platform": _LOW,
    "dsplib": _PLATFORM | {"sndfile"},
    "engine-fx": _DSP,
    "engine-voices": _DSP | {"engine-fx"},
    "engine-processor": _DSP | {"engine-fx", "engine-voices"},
    "ipc": _LOW,
    "plugin-interfaces": _LOW,
    "gui-core": _GUI_BASE,
    **{family: _GUI_BASE | {"gui-core"} | set(GUI_FAMILIES[:rank]) for rank, family in enumerate(GUI_FAMILIES)},
    "gui-composition": _GUI_BASE | {"gui-core"} | set(GUI_FAMILIES),
    "plugin": _GUI_BASE | {"ipc", "engine-processor"} | _GUI_LIBRARY,
    "product": _GUI_BASE | {"ipc", "engine-processor", "plugin"} | _GUI_LIBRARY,
}

# Single headers a layer may include against the table, each with its reason.
EXCEPTIONS = {
    ("engine-voices", "engine/processor/VoiceParams.h"):
        "a zone keeps its own and offset copies of the synth's voice settings, whose"
        " indices are the processor's parameter table",
    ("engine-voices", "engine/processor/ParameterDisplayText.h"):
        "a zone answers the tooltip queries the processor boundary defines for its"
        " own parameters",
}

# Includes that close a cycle between two GUI families, each with the cycle
# it closes. They pass so the tree builds as it is; each is a fault to mend,
# and a new one fails the check.
CYCLES = {
    ("gui-sliders", "jucevelkarolib/src/actions/ModulationManagerDest.h"):
        "sliders -> actions -> controls -> sliders: a slider that shows modulation is a"
        " destination of the modulation manager, whose interface lives with the actions",
    ("gui-controls", "jucevelkarolib/src/widgets/info/OpenGLRenderedSmartComponent.h"):
        "controls <-> info: the top-level component is an OpenGL-rendered view, which the info"
        " family registers",
    ("gui-presets", "jucevelkarolib/src/PresetBrowser/PresetTaxonomy.h"):
        "presets <-> preset browser: presets are brought into the browser's type taxonomy",
    ("gui-presets", "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"):
        "presets <-> preset browser: the preset manager tells the browser of loads and saves",
    ("gui-presets", "jucevelkarolib/src/PresetBrowser/PresetSavePopup.h"):
        "presets <-> preset browser: the multi-part loader opens the browser's save dialog",
    ("gui-presets", "jucevelkarolib/src/PresetBrowser/SavePopupListener.h"):
        "presets <-> preset browser: the multi-part loader hears the save dialog",
    ("gui-preset-browser", "jucevelkarolib/src/Project/ProjectController.h"):
        "preset browser <-> projects: the browser controller owns the project store of its"
        " playlists, whose names the browser's name check judges",
    ("gui-preset-browser", "jucevelkarolib/src/Project/PlaylistProjectModule.h"):
        "preset browser <-> projects: the browser controller hands its playlists to the store as a module",
    ("gui-actions", "jucevelkarolib/src/widgets/debug/DebugToolbarComponent.h"):
        "actions <-> debug: the component mover and parameter tool are the debug toolbar's"
        " tools, which the toolbar makes",
    ("gui-actions", "jucevelkarolib/src/widgets/debug/ComponentAttributeEditor.h"):
        "actions <-> debug: the component mover and parameter tool edit through the attribute editor",
}

# Folders whose includes are judged, and the first path parts that name a
# header of ours. Tests, benchmarks and tools sit on top and may use anything;
# no product layer may include them.
PRODUCT_FOLDERS = ["basictools", "ziptool", "sndfile", "platform", "dsplib", "engine", "ipc",
                   "wrapperlib", "jucevelkarolib", "zam"]
OUR_TOP_FOLDERS = set(PRODUCT_FOLDERS) | {"tests", "bench", "tools", "resources"}
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp", ".cc", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    for layer, where in LAYERS:
        if isinstance(where, str):
            if path == where or (where.endswith("/") and path.startswith(where)):
                return layer
        elif where.match(path):
            return layer
    return None


def check_file(relative, text):
    """The violations of one file, as 'file:line: reason' lines."""
    problems = []
    source_layer = layer_of(relative)
    if source_layer is None:
        return [f"{relative}: no layer claims this folder (add it to LAYERS in {__file__})"]
    for number, line in enumerate(text.splitlines(), start=1):
        match = INCLUDE.match(line)
        if not match:
            continue
        header = os.path.normpath(match.group(1)).replace(os.sep, "/")
        top = header.split("/", 1)[0]
        if "/" not in header or top not in OUR_TOP_FOLDERS:
            continue
        target_layer = layer_of(header)
        if target_layer == source_layer:
            continue
        if target_layer is not None and target_layer in ALLOWED[source_layer]:
            continue
        if (source_layer, header) in EXCEPTIONS or (source_layer, header) in CYCLES:
            continue
        problems.append(f"{relative}:{number}: includes {header}: layer {source_layer} may not use "
                        f"{target_layer or top}")
    return problems


def check_tree(root):
    problems = []
    for folder in PRODUCT_FOLDERS:
        base = os.path.join(root, folder)
        for directory, subdirectories, files in os.walk(base):
            subdirectories.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(directory, name)
                relative = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as handle:
                    problems.extend(check_file(relative, handle.read()))
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check_tree(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layers; see ARCHITECTURE.md for the picture")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
