#!/usr/bin/env python3
"""The coverage page's checker run over a small report and page: the
report's names are written as the page writes them, a template entered
through another instantiation has run, and each of the three lists finds
what it is for."""

import importlib.util
import os
import tempfile
import unittest

_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                       "coverage-reasons-check.py")
_SPEC = importlib.util.spec_from_file_location("coverage_reasons_check", _SCRIPT)
check = importlib.util.module_from_spec(_SPEC)
_SPEC.loader.exec_module(check)

_OWN = {"Velkaro", "WrapperLib", "Mts"}

# (report's demangled name, the page's name)
NAMES = [
    ("Velkaro::WrapperLib::BaseController::editorRemoved(Steinberg::Vst::EditorView*)",
     "BaseController::editorRemoved"),
    ("Velkaro::WrapperLib::BaseController::editorDestroyed(Steinberg::Vst::EditorView*)::{lambda()#1}::operator()() const",
     "BaseController::editorDestroyed (a lambda)"),
    ("Velkaro::WrapperLib::(anonymous namespace)::NamedFlag(int, float*)", "(file-local)"),
    ("Velkaro::WrapperLib::(anonymous namespace)::Run(int)::{lambda(int)#2}::operator()(int) const",
     "(file-local) (a lambda)"),
    ("CLog::MakeTimeStamp[abi:cxx11]() const", "CLog::MakeTimeStamp"),
    ("Velkaro::engine::ModuleCloner<Velkaro::dsp::ADSR, 32u, (Velkaro::engine::ClonerMode)0, 0u>::Process(Velkaro::dsp::ProcessBlock&)",
     "engine::ModuleCloner<>::Process"),
    ("std::vector<std::__cxx11::basic_string<char>, std::allocator<std::__cxx11::basic_string<char> > > "
     "Velkaro::Platform::(anonymous namespace)::SystemPortNames<juce::MidiInput>()", "Platform::(file-local)"),
    ("bool (*Velkaro::Mts::(anonymous namespace)::Resolve<bool (*)(char)>(void*, char const*))(char)",
     "(file-local)"),
    # A function that returns a reference to an array: "R (&NAME(ARGS)) [N]".
    ("char const (&Velkaro::JuceVelkaroLib::(anonymous namespace)::InLine<char [11]>(char const (&) [11])) [11]",
     "(file-local)"),
    ("Steinberg::Vst::SingleComponentEffect::getTailSamples()", "Steinberg::Vst::SingleComponentEffect::getTailSamples"),
    # Generic lambdas the demangler leaves mangled: named by the function
    # that holds them, template arguments, literals and packs skipped.
    ("_ZZN7Velkaro6engine7CommandINS0_13SampleManagerINS0_16ZamRawSampleDataELj1ELj0EEEJjSt10shared_ptrIS3_EEE7ExecuteEvENKUlDpRT_E_clIJjS6_EEEDaSA_",
     "engine::Command<>::Execute (a lambda)"),
    ("_ZZN7Velkaro14JuceVelkaroLib14TutorialAction8CallSlotERKNS0_16TutorialSlotCallEENKUlDpOT0_E_clILNS0_13DeclarativeUI12FunctionTypeE10EJdiEEEDaS7_",
     "TutorialAction::CallSlot (a lambda)"),
]

_PAGE = """# Reasons

## wrapperlib/

**(a) a gesture no case makes** (2):

- `wrapperlib/src/A.cpp`: `A::Drag`, `A::Drop`

**(c) a file nothing uses** (3):

- `wrapperlib/src/Old.cpp`: all 3 functions

**(c) interface nobody calls** (1):

- `wrapperlib/src/A.cpp`: `A::Moved`
- `wrapperlib/src/T.h`: `T<>::Get`
"""

_FUNCTIONS = """wrapperlib/src/A.cpp:10 0 Velkaro::WrapperLib::A::Drag(int)
wrapperlib/src/A.cpp:20 5 Velkaro::WrapperLib::A::Drop()
wrapperlib/src/A.cpp:30 0 Velkaro::WrapperLib::A::Lift()
wrapperlib/src/B.cpp:5 0 Velkaro::WrapperLib::A::Moved()
wrapperlib/src/Old.cpp:1 0 Velkaro::WrapperLib::Old::One()
wrapperlib/src/Old.cpp:2 0 Velkaro::WrapperLib::Old::Two()
wrapperlib/src/T.h:7 0 Velkaro::WrapperLib::T<int>::Get() const
wrapperlib/src/T.h:7 3 Velkaro::WrapperLib::T<float>::Get() const
"""


def _never_run(functions):
    lines, last = [], None
    for row in functions.splitlines():
        where, count, name = row.split(" ", 2)
        file, line = where.split(":")
        if count != "0":
            continue
        if file != last:
            lines += ["", file]
            last = file
        lines.append("  %s %s" % (line, name))
    return "\n".join(lines) + "\n"


class CoverageReasonsCheckTest(unittest.TestCase):
    def test_report_names_are_written_as_the_page_writes_them(self):
        for reported, page in NAMES:
            with self.subTest(reported=reported[:60]):
                self.assertTrue(check.same_name(check.normalise(reported, _OWN), page),
                                "%s gave %s" % (reported, check.normalise(reported, _OWN)))

    def test_the_lists_find_what_ran_what_is_new_and_what_miscounts(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "functions.txt"), "w") as f:
                f.write(_FUNCTIONS)
            with open(os.path.join(folder, "never-run.txt"), "w") as f:
                f.write(_never_run(_FUNCTIONS))
            page = os.path.join(folder, "page.md")
            with open(page, "w") as f:
                f.write(_PAGE)
            never = check.read_report(folder, _OWN)
            lists = check.compare(never, check.read_page(page))

        reached = dict(lists["reached"])
        self.assertEqual(reached["[wrapperlib/] (a) a gesture no case makes"], ["wrapperlib/src/A.cpp: A::Drop"])
        self.assertEqual(reached["[wrapperlib/] (c) a file nothing uses"],
                         ["wrapperlib/src/Old.cpp: all 3 functions listed, 2 never ran"])
        # A template that ran through one instantiation has run; a name
        # that left its file is followed to where it now never runs.
        self.assertEqual(reached["[wrapperlib/] (c) interface nobody calls"],
                         ["wrapperlib/src/A.cpp: A::Moved (moved to wrapperlib/src/B.cpp)",
                          "wrapperlib/src/T.h: T<>::Get"])
        self.assertEqual(lists["new"], ["wrapperlib/src/A.cpp: A::Lift", "wrapperlib/src/B.cpp: A::Moved"])
        self.assertEqual([line.split(":")[0] for line in lists["counts"]],
                         ["(2) stated, 2 names listed, 1 functions in the report",
                          "(3) stated, 3 names listed, 2 functions in the report",
                          "(1) stated, 2 names listed, 0 functions in the report"])


if __name__ == "__main__":
    unittest.main()
