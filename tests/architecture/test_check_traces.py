#!/usr/bin/env python3
"""The trace checker run over small trees: stops that point at their
function pass, and each way a stop can rot fails."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_traces  # noqa: E402

_SOURCE = {"engine/Gain.cpp": "// The gain.\nfloat Gain::Apply(float sample)\n{\n    return sample;\n}\n",
           "engine/Gain.h": "class Gain\n{\n    float Scale(float sample) { return sample; }\n};\n"}


def _page(trace):
    return f"# Map\n\n## Traces\n\n### A road\n\n{trace}\n\n## Threads\n\n`engine/Gain.cpp:1`\n"


# (case, trace text, expected problems as the start of their reason).
CASES = [
    ("stops at their functions pass, qualified or opened in a class body, across lines",
     "1. `Gain::Apply` (`engine/Gain.cpp:2`) calls\n   `Gain::Scale`\n   (`engine/Gain.h:3`).", []),
    ("a stop whose line no longer opens its function",
     "1. `Gain::Apply` (`engine/Gain.cpp:1`).", ["line 1 does not open Apply"]),
    ("a stop naming another class's function",
     "1. `Level::Apply` (`engine/Gain.cpp:2`).", ["line 2 opens Gain::Apply, not Level::Apply"]),
    ("a stop past the end of its file",
     "1. `Gain::Apply` (`engine/Gain.cpp:9`).", ["engine/Gain.cpp has 5 lines"]),
    ("a stop in a file that is gone",
     "1. `Gain::Apply` (`engine/Level.cpp:2`).", ["engine/Level.cpp does not exist"]),
    ("a file:line that names no function",
     "1. `Gain::Apply` (`engine/Gain.cpp:2`) and then `engine/Gain.h:3`.", ["names no function"]),
    ("traces without any stop",
     "1. The gain applies (`engine/Gain.cpp`).", ["the traces give no"]),
]


class TraceCheckerTest(unittest.TestCase):
    def test_cases(self):
        for name, trace, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                for path, text in _SOURCE.items():
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), "w", encoding="utf-8") as handle:
                        handle.write(text)
                problems = check_traces.check_text(root, _page(trace))
                self.assertEqual(len(problems), len(expected), problems)
                for problem, reason in zip(problems, expected):
                    self.assertIn(reason, problem)

    def test_a_page_without_the_section_fails(self):
        problems = check_traces.check_text(".", "# Map\n\n## Threads\n")
        self.assertEqual(problems, ['ARCHITECTURE.md: no "## Traces" section'])


if __name__ == "__main__":
    unittest.main()
