#!/usr/bin/env python3
"""Fails when a stop of ARCHITECTURE.md's traces points at a line that does
not hold the function it names.

In the "## Traces" section, a stop is written "`Name` (`path:line`)": the
line must open that function, its name followed by "(", and where the line
qualifies it ("Class::Name("), the class must be the one named. A `path:line`
not written after a function's name fails, as does a section without any.

Usage: check_traces.py [ROOT]   (ROOT defaults to the repository root)
"""

import os
import re
import sys

SECTION = re.compile(r"^## Traces\n(.*?)(?=^## |\Z)", re.M | re.S)
# Any `path:line` in backquotes.
REFERENCE = re.compile(r"`([\w./-]+\.\w+):(\d+)`")
# A stop: the function's name in backquotes, then its `path:line` in brackets.
STOP = re.compile(r"`((?:\w+::)*~?\w+)`\s+\(`([\w./-]+\.\w+):(\d+)`\)")


def check_stop(root, name, path, number):
    """The reason a stop is wrong, or None."""
    full = os.path.join(root, path)
    if not os.path.isfile(full):
        return f"{path} does not exist"
    with open(full, encoding="utf-8", errors="replace") as handle:
        lines = handle.read().splitlines()
    if not 1 <= number <= len(lines):
        return f"{path} has {len(lines)} lines"
    line = lines[number - 1]
    *scopes, function = name.split("::")
    found = re.search(r"(?:\b(\w+)::)?" + re.escape(function) + r"\s*\(", line)
    if found is None:
        return f"line {number} does not open {function}: {line.strip()}"
    if found.group(1) is not None and scopes and found.group(1) != scopes[-1]:
        return f"line {number} opens {found.group(1)}::{function}, not {name}"
    return None


def check_text(root, text):
    section = SECTION.search(text)
    if section is None:
        return ["ARCHITECTURE.md: no \"## Traces\" section"]
    body = re.sub(r"\s*\n\s*", " ", section.group(1))
    stops = list(STOP.finditer(body))
    if not stops:
        return ["ARCHITECTURE.md: the traces give no `path:line` stop"]
    problems = []
    named = {match.start(2) - 1 for match in stops}
    for reference in REFERENCE.finditer(body):
        if reference.start() not in named:
            problems.append(f"ARCHITECTURE.md: {reference.group(0)} names no function before it "
                            "(write `Name` (`path:line`))")
    for stop in stops:
        name, path, number = stop.group(1), stop.group(2), int(stop.group(3))
        reason = check_stop(root, name, path, number)
        if reason is not None:
            problems.append(f"ARCHITECTURE.md: `{name}` (`{path}:{number}`): {reason}")
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    with open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8") as handle:
        problems = check_text(root, handle.read())
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
