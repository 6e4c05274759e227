#!/usr/bin/env python3
"""The layer checker run over small trees: it passes includes that point down
and reports each one that points up, at its file and line."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

# (case, files of the tree, expected reports as (file:line, included header)).
CASES = [
    ("downward includes pass",
     {"dsplib/framework/Module.h": '#include "basictools/Log.h"\n',
      "engine/voices/Voice.h": '#include "dsplib/framework/Module.h"\n#include "engine/fx/Slot.h"\n',
      "basictools/Log.h": "", "engine/fx/Slot.h": ""},
     []),
    ("an upward include fails at its line",
     {"dsplib/framework/Module.h": '#include <vector>\n\n#include "engine/voices/Command.h"\n',
      "engine/voices/Command.h": ""},
     [("dsplib/framework/Module.h:3", "engine/voices/Command.h")]),
    ("the GUI core may not include a widget folder",
     {"jucevelkarolib/src/DeclarativeUI/Registry.cpp": '#include "jucevelkarolib/src/dialogs/Dialog.h"\n',
      "jucevelkarolib/src/dialogs/Dialog.h": '#include "jucevelkarolib/src/DeclarativeUI/Registry.h"\n'},
     [("jucevelkarolib/src/DeclarativeUI/Registry.cpp:1", "jucevelkarolib/src/dialogs/Dialog.h")]),
    ("the composition root may include every widget family",
     {"jucevelkarolib/src/LibraryElementFactories.cpp":
          '#include "jucevelkarolib/src/dialogs/Dialog.h"\n#include "jucevelkarolib/src/widgets/Knob.h"\n'},
     []),
    ("the GUI library reaches the plug-in only through its interfaces",
     {"jucevelkarolib/src/widgets/Knob.cpp":
          '#include "wrapperlib/interfaces/IParamManager.h"\n#include "wrapperlib/src/VST3/BaseController.h"\n'},
     [("jucevelkarolib/src/widgets/Knob.cpp:2", "wrapperlib/src/VST3/BaseController.h")]),
    ("a widget family uses only the families below it, and the listed cycles",
     {"jucevelkarolib/src/widgets/controls/Button.cpp":
          '#include "jucevelkarolib/src/widgets/tooltips/Tooltip.h"\n'
          '#include "jucevelkarolib/src/widgets/keyboard/Glower.h"\n'
          '#include "jucevelkarolib/src/widgets/info/OpenGLRenderedSmartComponent.h"\n'},
     [("jucevelkarolib/src/widgets/controls/Button.cpp:2", "jucevelkarolib/src/widgets/keyboard/Glower.h")]),
    ("the listed processor headers are the voices' only way up",
     {"engine/voices/Zone.h":
          '#include "engine/processor/VoiceParams.h"\n#include "engine/processor/Synth.h"\n'},
     [("engine/voices/Zone.h:2", "engine/processor/Synth.h")]),
    ("no product file may include a test",
     {"basictools/Log.cpp": '#include "tests/support/TempRoot.h"\n'},
     [("basictools/Log.cpp:1", "tests/support/TempRoot.h")]),
    ("bare, system and toolkit includes are not judged",
     {"basictools/Log.cpp": '#include "Log.h"\n#include <juce_core/juce_core.h>\n'
                            '#include "pluginterfaces/base/funknown.h"\n'},
     []),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as handle:
            handle.write(text)


class LayerCheckerTest(unittest.TestCase):
    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, files)
                problems = check_layers.check_tree(root)
                self.assertEqual(len(problems), len(expected), problems)
                for problem, (where, header) in zip(sorted(problems), sorted(expected)):
                    self.assertTrue(problem.startswith(where + ": includes " + header), problem)

    def test_folder_no_layer_claims_fails(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"engine/newfolder/Thing.h": ""})
            problems = check_layers.check_tree(root)
            self.assertEqual(len(problems), 1, problems)
            self.assertIn("engine/newfolder/Thing.h: no layer claims this folder", problems[0])

    def test_exit_status(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"basictools/Log.h": '#include "engine/voices/Voice.h"\n'})
            self.assertEqual(check_layers.main(["check_layers.py", root]), 1)
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"basictools/Log.h": ""})
            self.assertEqual(check_layers.main(["check_layers.py", root]), 0)


if __name__ == "__main__":
    unittest.main()
