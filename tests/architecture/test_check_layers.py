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
     {"jucevelkarolib/src/declarativeui/Registry.cpp": '#include "jucevelkarolib/src/dialogs/Dialog.h"\n',
      "jucevelkarolib/src/dialogs/Dialog.h": '#include "jucevelkarolib/src/declarativeui/Registry.h"\n'},
     [("jucevelkarolib/src/declarativeui/Registry.cpp:1", "jucevelkarolib/src/dialogs/Dialog.h")]),
    ("the composition root may include every widget family",
     {"jucevelkarolib/src/LibraryElementFactories.cpp":
          '#include "jucevelkarolib/src/dialogs/Dialog.h"\n#include "jucevelkarolib/src/widgets/Knob.h"\n'},
     []),
    ("the GUI library reaches the plug-in only through its interfaces",
     {"jucevelkarolib/src/widgets/Knob.cpp":
          '#include "wrapperlib/interfaces/IParamManager.h"\n#include "wrapperlib/src/vst3/BaseController.h"\n'},
     [("jucevelkarolib/src/widgets/Knob.cpp:2", "wrapperlib/src/vst3/BaseController.h")]),
    ("a widget family uses only the families below it, and the listed cycles",
     {"jucevelkarolib/src/widgets/controls/Button.cpp":
          '#include "jucevelkarolib/src/widgets/tooltips/Tooltip.h"\n'
          '#include "jucevelkarolib/src/widgets/overlays/Glower.h"\n'
          '#include "jucevelkarolib/src/widgets/opengl/OpenGLRenderedSmartComponent.h"\n'},
     [("jucevelkarolib/src/widgets/controls/Button.cpp:2", "jucevelkarolib/src/widgets/overlays/Glower.h")]),
    ("the zones and the synth share the voice settings below both; the zones never see the synth",
     {"engine/voices/Zone.h":
          '#include "engine/params/VoiceParams.h"\n#include "engine/processor/VoiceParams.h"\n',
      "engine/processor/Synth.h": '#include "engine/params/VoiceParams.h"\n#include "engine/voices/Zone.h"\n',
      "engine/params/VoiceParams.h": '#include "dsplib/framework/Module.h"\n#include "engine/voices/Zone.h"\n'},
     [("engine/voices/Zone.h:2", "engine/processor/VoiceParams.h"),
      ("engine/params/VoiceParams.h:2", "engine/voices/Zone.h")]),
    ("no product file may include a test",
     {"basictools/Log.cpp": '#include "tests/support/TempRoot.h"\n'},
     [("basictools/Log.cpp:1", "tests/support/TempRoot.h")]),
    ("only the MIDI layer includes ALSA or libusb",
     {"platform/midiports/LibusbBus.cpp": '#include <libusb.h>\n#include <alsa/asoundlib.h>\n',
      "jucevelkarolib/src/midi/Learn.cpp": '#include <libusb-1.0/libusb.h>\n',
      "wrapperlib/src/midi/Ports.cpp": '#include "platform/midiports/MidiOutputPorts.h"\n#include <alsa/seq.h>\n'},
     [("jucevelkarolib/src/midi/Learn.cpp:1", "libusb-1.0/libusb.h"),
      ("wrapperlib/src/midi/Ports.cpp:2", "alsa/seq.h")]),
    ("the GUI library and the other platform layers may not use the MIDI layer",
     {"jucevelkarolib/src/midi/Learn.cpp": '#include "platform/midiports/MidiOutputPorts.h"\n',
      "platform/speech/Speaker.cpp": '#include "platform/midiports/IUsbBus.h"\n',
      "platform/midiports/Ports.cpp": '#include "basictools/Log.h"\n#include "platform/speech/ISpeaker.h"\n'},
     [("jucevelkarolib/src/midi/Learn.cpp:1", "platform/midiports/MidiOutputPorts.h"),
      ("platform/speech/Speaker.cpp:1", "platform/midiports/IUsbBus.h"),
      ("platform/midiports/Ports.cpp:2", "platform/speech/ISpeaker.h")]),
    ("a widget family's README naming the folders its files include passes",
     {"jucevelkarolib/src/widgets/curves/README.md":
          "It may use the core; today it uses `preset/`, `tooltips/` besides the\ncore.\n",
      "jucevelkarolib/src/widgets/curves/Curve.cpp":
          '#include "jucevelkarolib/src/widgets/tooltips/Tip.h"\n#include "jucevelkarolib/src/preset/Preset.h"\n'
          '#include "jucevelkarolib/src/declarativeui/Registry.h"\n#include "wrapperlib/interfaces/IParamManager.h"\n'
          '#include "CurvePoint.h"\n',
      "jucevelkarolib/src/widgets/curves/CurvePoint.h": "",
      "jucevelkarolib/src/widgets/tooltips/Tip.h": "",
      "jucevelkarolib/src/widgets/tooltips/README.md": "Today it uses the core only.\n"},
     []),
    ("bare, system and toolkit includes are not judged",
     {"basictools/Log.cpp": '#include "Log.h"\n#include <juce_core/juce_core.h>\n'
                            '#include "pluginterfaces/base/funknown.h"\n'},
     []),
]

# Violations planted in each form that could fool a checker reading only
# quoted root-relative includes of a few suffixes: every one must fail.
# (form, files of the tree, expected reports as (where, start of the reason)).
_COMMAND = {"engine/voices/Command.h": ""}
PLANTED = [
    ("angle brackets",
     {"dsplib/framework/Module.h": "#include <engine/voices/Command.h>\n", **_COMMAND},
     [("dsplib/framework/Module.h:1", "includes engine/voices/Command.h")]),
    ("relative to the including file",
     {"dsplib/framework/Module.h": '#include "../../engine/voices/Command.h"\n', **_COMMAND},
     [("dsplib/framework/Module.h:1", "includes engine/voices/Command.h")]),
    ("a bare name found beside the including file, as the compiler finds it",
     {"jucevelkarolib/src/actions/presets/Recall.cpp": '#include "CopySelector.h"\n',
      "jucevelkarolib/src/actions/presets/CopySelector.h": ""},
     [("jucevelkarolib/src/actions/presets/Recall.cpp:1",
       "includes jucevelkarolib/src/actions/presets/CopySelector.h")]),
    ("a path below the including file's folder, as the compiler finds it",
     {"platform/Display.h": '#include "midiports/Ports.h"\n', "platform/midiports/Ports.h": ""},
     [("platform/Display.h:1", "includes platform/midiports/Ports.h")]),
    ("dot-dot inside a root path",
     {"dsplib/framework/Module.h": '#include "dsplib/../engine/voices/Command.h"\n', **_COMMAND},
     [("dsplib/framework/Module.h:1", "includes engine/voices/Command.h")]),
    ("an inline-definitions file",
     {"dsplib/framework/Module.inl": '#include "engine/voices/Command.h"\n', **_COMMAND},
     [("dsplib/framework/Module.inl:1", "includes engine/voices/Command.h")]),
    ("a template-implementation file",
     {"dsplib/framework/Module.ipp": '#include "engine/voices/Command.h"\n', **_COMMAND},
     [("dsplib/framework/Module.ipp:1", "includes engine/voices/Command.h")]),
    ("a file without a source suffix",
     {"dsplib/framework/Module.tables": '#include "engine/voices/Command.h"\n', **_COMMAND},
     [("dsplib/framework/Module.tables:1", "includes engine/voices/Command.h")]),
    ("an include built by an object-like macro",
     {"dsplib/framework/Module.h": '#define MODULE_COMMAND "engine/voices/Command.h"\n#include MODULE_COMMAND\n',
      **_COMMAND},
     [("dsplib/framework/Module.h:2", "includes engine/voices/Command.h")]),
    ("an include built by a macro the checker cannot read",
     {"dsplib/framework/Module.h": '#define HEADER(name) #name\n#include HEADER(engine/voices/Command.h)\n'},
     [("dsplib/framework/Module.h:2", "include built by a macro the checker cannot read")]),
    ("an include that leaves the repository",
     {"dsplib/framework/Module.h": '#include "../../../elsewhere/Command.h"\n'},
     [("dsplib/framework/Module.h:1", "include leaves the repository")]),
    ("an unknown top-level folder",
     {"newlibrary/Thing.cpp": '#include "engine/voices/Command.h"\n', **_COMMAND},
     [("newlibrary/", "a top-level folder the layer table does not know")]),
    ("a member declared in a lower layer and defined in a higher one",
     {"dsplib/framework/Module.h": "class Module\n{\n    void Run();\n};\n",
      "engine/voices/Zone.cpp": '#include "dsplib/framework/Module.h"\n\nvoid Module::Run()\n{\n}\n'},
     [("engine/voices/Zone.cpp:3", "defines a member of Module, declared in layer dsplib")]),
    ("a free function declared in a lower layer and defined in a higher one",
     {"dsplib/framework/Module.h": "namespace Dsp\n{\nvoid RegisterModules(int count);\n} // namespace Dsp\n",
      "engine/voices/Zone.cpp": '#include "dsplib/framework/Module.h"\n\nnamespace Dsp\n{\n\n'
                                "void RegisterModules(int count)\n{\n}\n\n} // namespace Dsp\n",
      "engine/voices/Own.cpp": "namespace Dsp\n{\nnamespace\n{\nvoid RegisterModules(int count)\n{\n}\n"
                               "} // namespace\n} // namespace Dsp\n"},
     [("engine/voices/Zone.cpp:6", "defines the function Dsp::RegisterModules, declared in layer dsplib")]),
    ("a cycle between the folders of one layer",
     {"dsplib/filters/Biquad.h": '#include "dsplib/framework/Module.h"\n',
      "dsplib/framework/Module.h": '#include "dsplib/filters/Biquad.h"\n'},
     [("dsplib/filters, dsplib/framework", "these folders of one layer include each other in a cycle")]),
    ("include_next",
     {"dsplib/framework/Module.h": "#include_next <engine/voices/Command.h>\n", **_COMMAND},
     [("dsplib/framework/Module.h:1", "includes engine/voices/Command.h")]),
    ("an absolute include path",
     {"dsplib/framework/Module.h": '#include "/src/tavorin/engine/voices/Command.h"\n', **_COMMAND},
     [("dsplib/framework/Module.h:1", "include by an absolute path")]),
    ("a function declared extern in a lower layer and defined in a higher one",
     {"dsplib/framework/Module.h": "namespace Dsp\n{\nextern void RegisterModules(int count);\n} // namespace Dsp\n",
      "engine/voices/Zone.cpp": "namespace Dsp\n{\nvoid RegisterModules(int count)\n{\n}\n} // namespace Dsp\n"},
     [("engine/voices/Zone.cpp:3", "defines the function Dsp::RegisterModules, declared in layer dsplib")]),
    ("a function declared in a lower layer's source and defined in a higher one",
     {"dsplib/framework/Module.cpp": "namespace Dsp\n{\nvoid RegisterModules(int count);\n} // namespace Dsp\n",
      "engine/voices/Zone.cpp": "namespace Dsp\n{\nvoid RegisterModules(int count)\n{\n}\n} // namespace Dsp\n"},
     [("engine/voices/Zone.cpp:3", "defines the function Dsp::RegisterModules, declared in layer dsplib")]),
    ("a template declared in a lower layer and defined, or specialised, in a higher one",
     {"dsplib/framework/Module.h": "namespace Dsp\n{\ntemplate <typename T> void Process(T value);\n"
                                   "} // namespace Dsp\n",
      "engine/voices/Zone.cpp": "namespace Dsp\n{\ntemplate <typename T> void Process(T value)\n{\n}\n"
                                "template <>\nvoid Process<float>(float value)\n{\n}\n} // namespace Dsp\n"},
     [("engine/voices/Zone.cpp:3", "defines the function Dsp::Process, declared in layer dsplib"),
      ("engine/voices/Zone.cpp:7", "defines the function Dsp::Process, declared in layer dsplib")]),
    ("a new cycle between two folders of an accepted cycle group",
     {"dsplib/filters/Biquad.h": '#include "dsplib/generators/Noise.h"\n',
      "dsplib/generators/Noise.h": '#include "dsplib/filters/Biquad.h"\n'},
     [("dsplib/filters -> dsplib/generators", "an include that closes a new cycle"),
      ("dsplib/generators -> dsplib/filters", "an include that closes a new cycle")]),
    ("a widget family's README leaving out a folder the family includes",
     {"jucevelkarolib/src/widgets/curves/README.md": "Today it uses the core only.\n",
      "jucevelkarolib/src/widgets/curves/Curve.cpp": '#include "../tooltips/Tip.h"\n',
      "jucevelkarolib/src/widgets/tooltips/Tip.h": ""},
     [("jucevelkarolib/src/widgets/curves/README.md",
       "the family uses widgets/tooltips/ (jucevelkarolib/src/widgets/curves/Curve.cpp:1)")]),
    ("a widget family's README naming a folder no file of the family includes",
     {"jucevelkarolib/src/widgets/curves/README.md": "Today it uses `preset/`, `tooltips/` besides the core.\n",
      "jucevelkarolib/src/widgets/curves/Curve.cpp": '#include "jucevelkarolib/src/widgets/tooltips/Tip.h"\n',
      "jucevelkarolib/src/widgets/tooltips/Tip.h": ""},
     [("jucevelkarolib/src/widgets/curves/README.md", 'its "uses" line names preset/')]),
    ("a widget family's README that does not say what the family uses",
     {"jucevelkarolib/src/widgets/curves/README.md": "Curves and their points.\n"},
     [("jucevelkarolib/src/widgets/curves/README.md", "no line says what the family uses")]),
    ("the plug-in reaching past the engine's interface headers",
     {"wrapperlib/src/velkaroprocessor/Host.cpp":
          '#include "engine/processor/ProcessorRecords.h"\n#include "engine/processor/Zam.h"\n'},
     [("wrapperlib/src/velkaroprocessor/Host.cpp:2", "includes engine/processor/Zam.h")]),
    ("the product reaching past the engine's interface headers",
     {"zam/src/controller/ZamController.cpp": '#include "engine/voices/KeyboardZone.h"\n'},
     [("zam/src/controller/ZamController.cpp:1", "includes engine/voices/KeyboardZone.h")]),
    ("the audio side including the plug-in object, the MIDI learn or the GUI",
     {"wrapperlib/src/velkaroprocessor/Host.cpp":
          '#include "wrapperlib/interfaces/IParametersModifier.h"\n#include "engine/processor/ProcessorRecords.h"\n'
          '#include "wrapperlib/src/midi/MidiConfigAssignments.h"\n#include "wrapperlib/src/vst3/BaseController.h"\n'
          '#include "jucevelkarolib/src/midi/MidiConfigManager.h"\n#include "platform/ipp/DenormalGuard.h"\n',
      "wrapperlib/src/vst3/BaseController.h": '#include "wrapperlib/src/velkaroprocessor/Host.h"\n'},
     [("wrapperlib/src/velkaroprocessor/Host.cpp:3", "includes wrapperlib/src/midi/MidiConfigAssignments.h"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:4", "includes wrapperlib/src/vst3/BaseController.h"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:5", "includes jucevelkarolib/src/midi/MidiConfigManager.h")]),
    ("a weak declaration, in each of its spellings",
     {"wrapperlib/src/velkaroprocessor/Host.cpp":
          "void NotifyController() __attribute__((weak));\n[[gnu::weak]] void WakeEditor();\n"
          "\n#pragma weak ShowValue\nvoid Other();\n"
          "void SpacedParens() __attribute__( (weak) );\n"
          "void AfterArguments() __attribute__((visibility(\"default\"), weak));\n"
          "void ShortKeyword() __attribute((__weak__));\n"
          "void AcrossLines()\n    __attribute__((\n        weak));\n"
          "[[__gnu__::weak]] void Reserved();\n[[gnu :: weak]] void Spaced();\n"
          "[[nodiscard, gnu::weak]] int AfterAnother();\n[[using gnu: used, weak]] void UsingPrefix();\n"
          "_Pragma(\"weak Operator\")\nstd::weak_ptr<int> weak;\nconst int weakCount = weak.use_count();\n"},
     [("wrapperlib/src/velkaroprocessor/Host.cpp:1", "declares a weak symbol"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:2", "declares a weak symbol"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:4", "declares a weak symbol"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:6", "declares a weak symbol"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:7", "declares a weak symbol"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:8", "declares a weak symbol"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:10", "declares a weak symbol"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:12", "declares a weak symbol"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:13", "declares a weak symbol"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:14", "declares a weak symbol"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:15", "declares a weak symbol"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:16", "declares a weak symbol")]),
    ("the audio side including a GUI module of the toolkit",
     {"wrapperlib/src/velkaroprocessor/Host.cpp":
          "#include <juce_events/juce_events.h>\n#include <juce_gui_basics/juce_gui_basics.h>\n"
          "#include <juce_gui_extra/juce_gui_extra.h>\n#include <juce_opengl/juce_opengl.h>\n"
          "#include <juce_graphics/juce_graphics.h>\n#include <juce_audio_basics/juce_audio_basics.h>\n",
      "wrapperlib/src/vst3/Editor.cpp": "#include <juce_gui_basics/juce_gui_basics.h>\n"},
     [("wrapperlib/src/velkaroprocessor/Host.cpp:2", "includes juce_gui_basics/juce_gui_basics.h"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:3", "includes juce_gui_extra/juce_gui_extra.h"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:4", "includes juce_opengl/juce_opengl.h"),
      ("wrapperlib/src/velkaroprocessor/Host.cpp:5", "includes juce_graphics/juce_graphics.h")]),
    ("a higher library on a lower one's link line, in a library call or a link call",
     {"wrapperlib/CMakeLists.txt":
          "tavorin_library(tavorin_wrapperlib_interfaces DIRS interfaces LIBS tavorin_basictools)\n"
          "# The audio side.\ntavorin_library(tavorin_plugin_audio DIRS src/velkaroprocessor\n"
          "  LIBS tavorin_wrapperlib_interfaces tavorin_platform_vst3\n  PRIVATE_LIBS tavorin_wrapperlib)\n"
          "tavorin_library(tavorin_wrapperlib DIRS src LIBS tavorin_plugin_audio tavorin_engine)\n"
          "target_link_libraries(tavorin_wrapperlib_interfaces PUBLIC tavorin_jucevelkarolib_core)\n"},
     [("wrapperlib/CMakeLists.txt:5", "tavorin_plugin_audio (layer plugin-audio) links tavorin_wrapperlib"),
      ("wrapperlib/CMakeLists.txt:6", "tavorin_wrapperlib (layer plugin) links tavorin_engine"),
      ("wrapperlib/CMakeLists.txt:7", "tavorin_wrapperlib_interfaces (layer plugin-interfaces) links "
                                      "tavorin_jucevelkarolib_core")]),
    ("a library the link table does not know",
     {"wrapperlib/CMakeLists.txt": "tavorin_library(tavorin_wrapperlib_extras DIRS extras LIBS tavorin_basictools)\n"},
     [("wrapperlib/CMakeLists.txt:1", "tavorin_wrapperlib_extras: a library of no layer")]),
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

    def test_every_planted_form_fails(self):
        for name, files, expected in PLANTED:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, files)
                problems = check_layers.check_tree(root)
                self.assertEqual(len(problems), len(expected), problems)
                # Each report begins with its expected text: sorted as those
                # texts, the reports of lines 1 and 11 keep the same order.
                starts = sorted(where + ": " + reason for where, reason in expected)
                for problem, start in zip(sorted(problems), starts):
                    self.assertTrue(problem.startswith(start), problem)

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
