#!/usr/bin/env python3
"""Fails when a source name written into messages names no file of the tree.

Messages and exceptions name where they come from by a source text
(`kSource = "jucevelkarolib/src/widgets/info/Spinner"`, and the other
`...Source...` constants of the product code). A text that reads as a path
of the tree (it starts with one of the code folders and holds a "/") must be
a file of the tree without its extension, or a folder: a file that moves
takes its source text with it. KEPT lists the texts these messages carry
word for word although their files moved; a further one fails.

Usage: check_source_names.py [ROOT]   (ROOT defaults to the repository root)
"""

import os
import re
import subprocess
import sys

ROOTS = ("jucevelkarolib/", "wrapperlib/", "basictools/", "zam/", "engine/", "dsplib/", "platform/", "ipc/",
         "sndfile/", "vectorlib/")
CONSTANT = re.compile(r'\b(\w*Source\w*)(?:\[\])?\s*=\s*"([^"]+)"')

# Texts kept word for word: the message tables and the readers of the logs
# name these units as they were first written.
KEPT = {
    "jucevelkarolib/src/DeclarativeUI/IViewControlled",
    "jucevelkarolib/src/DeclarativeUI/IViewControlledWithParamList",
    "jucevelkarolib/src/DeclarativeUI/ParametersAttributes",
    "jucevelkarolib/src/DeclarativeUI/Signals",
    "jucevelkarolib/src/DeclarativeUI/SmartComponent",
    "jucevelkarolib/src/DeclarativeUI/UIBuilder",
    "jucevelkarolib/src/DeclarativeUI/UIBuilderUtils",
    "jucevelkarolib/src/SampleBrowser/SampleBrowser",
    "jucevelkarolib/src/VColour",
    "jucevelkarolib/src/VLookAndFeel",
    "jucevelkarolib/src/actions/CopySelector",
    "jucevelkarolib/src/actions/ExclusiveComboboxValue",
    "jucevelkarolib/src/actions/GroupDispatcher",
    "jucevelkarolib/src/actions/ModulationManager",
    "jucevelkarolib/src/actions/MultiComponentListener",
    "jucevelkarolib/src/actions/ParamBlockModifier",
    "jucevelkarolib/src/actions/ParamBlockSelector",
    "jucevelkarolib/src/actions/SignalDispatcher",
    "jucevelkarolib/src/actions/TabbedGroup",
    "jucevelkarolib/src/actions/ViewLinked",
    "jucevelkarolib/src/widgets/BasicMultiPointEnvelopEditor",
    "jucevelkarolib/src/widgets/Combobox",
    "jucevelkarolib/src/widgets/ComboboxCustom",
    "jucevelkarolib/src/widgets/CorvaneWaveDrawer",
    "jucevelkarolib/src/widgets/DoubleSlider",
    "jucevelkarolib/src/widgets/FeedbackTracer",
    "jucevelkarolib/src/widgets/FileDropTarget",
    "jucevelkarolib/src/widgets/Glower",
    "jucevelkarolib/src/widgets/HighlightContainer",
    "jucevelkarolib/src/widgets/HighlightOverlay",
    "jucevelkarolib/src/widgets/HoverableSlider",
    "jucevelkarolib/src/widgets/Keyboard",
    "jucevelkarolib/src/widgets/KeyboardSelector",
    "jucevelkarolib/src/widgets/LoopableMultipointEnvelopEditor",
    "jucevelkarolib/src/widgets/MessageManager",
    "jucevelkarolib/src/widgets/ModulableButton",
    "jucevelkarolib/src/widgets/MsegPresetBrowser",
    "jucevelkarolib/src/widgets/MultiBandEQ",
    "jucevelkarolib/src/widgets/Oscilloscope",
    "jucevelkarolib/src/widgets/ParamLabel",
    "jucevelkarolib/src/widgets/PartialSelector",
    "jucevelkarolib/src/widgets/PianoRoll",
    "jucevelkarolib/src/widgets/Shadower",
    "jucevelkarolib/src/widgets/Slider",
    "jucevelkarolib/src/widgets/SoftKeyboard",
    "jucevelkarolib/src/widgets/Spinner",
    "jucevelkarolib/src/widgets/SyncedTimeRuler",
    "jucevelkarolib/src/widgets/TextBox",
    "jucevelkarolib/src/widgets/VuMeter",
    "jucevelkarolib/src/widgets/VuMeterPeakDisplay",
    "jucevelkarolib/src/widgets/ZoomableComponent",
    "jucevelkarolib/src/widgets/filterScreen/MultiModeBiquadScreen",
    "jucevelkarolib/src/widgets/sliders/SliderFeatures",
    "wrapperlib/src/GUI/JucedUIBuilder",
    "wrapperlib/src/Macros/MacroContentPanel",
    "wrapperlib/src/Macros/ParamSelector",
    "wrapperlib/src/VelkaroProcessor/ContentLoader",
}


def product_sources(root):
    listed = subprocess.run(["git", "-C", root, "ls-files", "*.cpp", "*.h"], capture_output=True, text=True,
                            check=True).stdout.split()
    return [path for path in listed if not path.startswith("tests/")]


def names_a_file(root, text):
    return any(os.path.exists(os.path.join(root, text + ending)) for ending in (".cpp", ".h", ""))


def stale_names(root):
    """(file, text) for each source text that names no file and is not kept."""
    found = []
    for path in product_sources(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
            for match in CONSTANT.finditer(handle.read()):
                text = match.group(2)
                if "/" in text and text.startswith(ROOTS) and text not in KEPT and not names_a_file(root, text):
                    found.append((path, text))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    stale = stale_names(root)
    for path, text in stale:
        print(f"{path}: the source text \"{text}\" names no file of the tree")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
