#!/usr/bin/env python3
"""Checks docs/coverage-reasons.md against the last coverage report.

Reads build-coverage/coverage/never-run.txt (and functions.txt beside it,
when it is there, so that a function entered through any of its template
instantiations counts as run) and the page, and prints three lists:

  reached   names the page lists that the run now entered: to be moved
            out of their heading (with the case that reaches them); a
            name that now never runs in another file is marked "moved to"
            that file (the code moved: the entry follows it)
  new       never-run functions the page does not list: to be sorted
  counts    each heading whose stated "(N)" differs from the functions its
            names stand for in the report (a name stands for every
            function of that name in its file; "all N functions" for the
            file's never-run functions)

Usage: scripts/coverage-reasons-check.py [--report DIR] [--page FILE]
       [--folder wrapperlib/] [--only reached|new|counts]
Exits 1 when a list is not empty, 0 otherwise.
"""

import argparse
import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ("wrapperlib/", "jucevelkarolib/", "zam/", "engine/", "dsplib/", "platform/", "basictools/")


def own_namespaces():
    """The namespace names our sources declare under Velkaro (stripped from
    the report's names, as the page writes names without them)."""
    names = {"Velkaro"}
    pattern = re.compile(r"^\s*namespace\s+(Velkaro(?:::\w+)*)")
    for folder in FOLDERS:
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            for f in files:
                if not f.endswith((".h", ".cpp")):
                    continue
                try:
                    with open(os.path.join(base, f), encoding="utf-8", errors="replace") as src:
                        for line in src:
                            m = pattern.match(line)
                            if m:
                                names.update(m.group(1).split("::"))
                except OSError:
                    pass
    return names


def split_top(text, sep):
    """Splits text on sep outside <>, () and {}."""
    parts, depth, start, i = [], 0, 0, 0
    while i < len(text):
        c = text[i]
        if c in "<({[":
            depth += 1
        elif c in ">)}]":
            depth -= 1
        elif depth == 0 and text.startswith(sep, i):
            parts.append(text[start:i])
            i += len(sep)
            start = i
            continue
        i += 1
    parts.append(text[start:])
    return parts


def strip_templates(text):
    out, depth = [], 0
    for c in text:
        if c == "<":
            if depth == 0:
                out.append("<")
            depth += 1
        elif c == ">" and depth > 0:
            depth -= 1
            if depth == 0:
                out.append(">")
        elif depth == 0:
            out.append(c)
    return "".join(out)


def _skip_source_name(text, i):
    """The end of the <length><identifier> at text[i]."""
    j = i
    while text[j].isdigit():
        j += 1
    return j + int(text[i:j])


def _skip_template_args(text, i):
    """The end of the template arguments "I...E" that start at text[i]."""
    depth, i = 0, i
    while True:
        c = text[i]
        if c.isdigit():
            i = _skip_source_name(text, i)
            continue
        if c == "S":
            # A substitution: "S_", "S0_", "SA_" or a short one ("St", "Sa").
            if text[i + 1] == "_" or text[i + 1].isdigit() or text[i + 1].isupper():
                i = text.index("_", i + 1) + 1
            else:
                i += 2
            continue
        if c == "L":
            i = text.index("E", i) + 1  # a literal: "Lj1E"
            continue
        if c in "NIJ":
            depth += 1
        elif c == "E":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1


def demangle_local(name):
    """A lambda's name that the report left mangled ("_ZZN...E...Ul..."):
    the demangler gives up on some generic lambdas. Written as a demangled
    name of the function that holds it; any other name is kept."""
    if not name.startswith("_ZZ"):
        return name
    try:
        text, i, parts = name, 3, []
        if text[i] == "N":
            i += 1
            while text[i] != "E":
                if text[i].isdigit():
                    end = _skip_source_name(text, i)
                    parts.append(text[i:end].lstrip("0123456789"))
                    i = end
                elif text[i] == "I" and parts:
                    i = _skip_template_args(text, i)
                    parts[-1] += "<>"
                elif text[i] in "KVr":
                    i += 1  # qualifiers of the function
                else:
                    return name
        elif text[i].isdigit():
            end = _skip_source_name(text, i)
            parts.append(text[i:end].lstrip("0123456789"))
        else:
            return name
    except (IndexError, ValueError):
        return name
    return "::".join(parts) + "()" + ("::{lambda()#1}" if "Ul" in text[i:] else "")


def normalise(name, namespaces):
    """A report's demangled name as the page writes it: no namespaces of our
    own, no argument lists, template arguments as "<>", a lambda as
    "ENCLOSING (a lambda)", a function of an anonymous namespace as
    "(file-local)"."""
    text = demangle_local(name).replace("(anonymous namespace)", "@anon").replace("[abi:cxx11]", "")
    # A function that returns a function pointer, "R (*NAME(ARGS))(ARGS)",
    # or a reference to an array, "R (&NAME(ARGS)) [N]".
    starts = [i for i in (text.find("(*"), text.find("(&")) if i >= 0]
    start = min(starts) if starts else -1
    if start >= 0 and "(" not in text[:start]:
        depth = 0
        for end in range(start, len(text)):
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            if depth == 0:
                text = text[start + 2 : end]
                break
    lam = "{lambda" in text
    if lam:
        text = text[: text.index("{lambda")].rstrip(":")
    text = strip_templates(text)
    # The function's own argument list: the first "(" at depth 0.
    depth = 0
    for i, c in enumerate(text):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "(" and depth == 0:
            text = text[:i]
            break
    # A return type before the name (template instantiations carry one).
    text = split_top(text.strip(), " ")[-1]
    parts = [p for p in split_top(text, "::") if p]
    if "@anon" in parts:
        parts = parts[: parts.index("@anon")] + ["(file-local)"]
    while len(parts) > 1 and parts[0] in namespaces:
        parts.pop(0)
    result = "::".join(parts)
    return result + " (a lambda)" if lam else result


def same_name(a, b):
    """Names written with and without a namespace of their own, or with and
    without template arguments, are one."""
    a, b = strip_templates(a), strip_templates(b)
    return a == b or a.endswith("::" + b) or b.endswith("::" + a)


def read_report(report, namespaces):
    """{file: {name: number of never-run source positions}}"""
    ran_positions = set()
    functions = os.path.join(report, "functions.txt")
    if os.path.exists(functions):
        with open(functions) as f:
            for line in f:
                m = re.match(r"(\S+):(\d+) (\d+) ", line)
                if m and int(m.group(3)) > 0:
                    ran_positions.add((m.group(1), int(m.group(2))))
    never = collections.defaultdict(lambda: collections.defaultdict(set))
    current = None
    with open(os.path.join(report, "never-run.txt")) as f:
        for line in f:
            if not line.strip():
                continue
            if not line.startswith(" "):
                current = os.path.relpath(line.strip(), ROOT) if line.startswith("/") else line.strip()
                continue
            lineno, name = line.strip().split(" ", 1)
            if (current, int(lineno)) in ran_positions or (
                os.path.join(ROOT, current),
                int(lineno),
            ) in ran_positions:
                continue
            never[current][normalise(name, namespaces)].add(int(lineno))
    return {f: {n: len(p) for n, p in names.items()} for f, names in never.items()}


HEADING = re.compile(r"^\*\*(.*)\*\* \((\d+)\):\s*$")
ENTRY = re.compile(r"^- `([^`]+)`: (.*)$")
ALL = re.compile(r"^all (\d+) functions\b")


def read_page(page):
    """[(folder, heading, stated count, [(file, name or None, all count)])]"""
    headings, folder, current = [], None, None
    with open(page) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("## "):
                folder = line[3:].strip()
                current = None
                continue
            m = HEADING.match(line)
            if m:
                current = (folder, m.group(1), int(m.group(2)), [])
                headings.append(current)
                continue
            if line.startswith("**"):
                current = None  # a paragraph in bold, not a heading of names
                continue
            m = ENTRY.match(line)
            if m and current is not None:
                a = ALL.match(m.group(2).strip())
                if a:
                    current[3].append((m.group(1), None, int(a.group(1))))
                    continue
                for item in re.findall(r"`([^`]+)`", m.group(2)):
                    a = ALL.match(item)
                    if a:
                        current[3].append((m.group(1), None, int(a.group(1))))
                    else:
                        current[3].append((m.group(1), item, 0))
    return headings


def compare(never, headings, folder=None):
    """The three lists: reached [(heading, [entry])], new [entry] and
    counts [text], each entry or text a line to print."""
    listed = collections.defaultdict(set)  # file -> names the page lists
    whole = {}  # file -> heading that lists it whole
    for _, title, _, entries in headings:
        for file, name, _ in entries:
            if name is None:
                whole[file] = title
            else:
                listed[file].add(name)

    def in_folder(file):
        return folder is None or file.startswith(folder)

    def functions_of(file, name):
        return sum(n for reported, n in never.get(file, {}).items() if same_name(reported, name))

    # A listed name that left its file but never ran in another file the
    # page does not list for it: the code moved, the entry is to follow it.
    unlisted = collections.defaultdict(set)  # name -> files where it is new
    for file, names in never.items():
        if file in whole:
            continue
        for name in names:
            if not any(same_name(name, page) for page in listed.get(file, ())):
                unlisted[name].add(file)

    def moved_to(file, name):
        if name.startswith("(file-local)"):
            return []  # every file has its own
        return sorted(f for reported, files in unlisted.items() if same_name(reported, name)
                      for f in files if f != file)

    reached = []
    for heading_folder, title, _, entries in headings:
        gone = []
        for file, name, count in entries:
            if not in_folder(file):
                continue
            if name is None:
                left = sum(never.get(file, {}).values())
                if left < count:
                    gone.append("%s: all %d functions listed, %d never ran" % (file, count, left))
            elif functions_of(file, name) == 0:
                moved = moved_to(file, name)
                gone.append("%s: %s%s" % (file, name, " (moved to %s)" % ", ".join(moved) if moved else ""))
        if gone:
            reached.append(("[%s] %s" % (heading_folder, title[:110]), gone))

    new = []
    for file in sorted(never):
        if not in_folder(file) or file in whole:
            continue
        for name, n in sorted(never[file].items()):
            if not any(same_name(name, page) for page in listed.get(file, ())):
                new.append("%s: %s%s" % (file, name, " (%d functions)" % n if n > 1 else ""))

    counts = []
    for heading_folder, title, stated, entries in headings:
        if folder is not None and heading_folder != folder:
            continue
        names = 0
        functions = 0
        for file, name, count in entries:
            if name is None:
                names += count
                functions += sum(never.get(file, {}).values())
            else:
                names += 1
                functions += functions_of(file, name)
        if stated != functions:
            counts.append("(%d) stated, %d names listed, %d functions in the report: [%s] %s" %
                          (stated, names, functions, heading_folder, title[:90]))
    return {"reached": reached, "new": new, "counts": counts}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--report", default=os.path.join(ROOT, "build-coverage", "coverage"))
    parser.add_argument("--page", default=os.path.join(ROOT, "docs", "coverage-reasons.md"))
    parser.add_argument("--folder", help="only this folder of the page (e.g. wrapperlib/)")
    parser.add_argument("--only", choices=("reached", "new", "counts"))
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.report, "never-run.txt")):
        sys.exit("coverage-reasons-check: no never-run.txt in %s (run scripts/coverage.sh)" % args.report)

    lists = compare(read_report(args.report, own_namespaces()), read_page(args.page), args.folder)
    if args.only in (None, "reached"):
        print("== reached: listed on the page, entered by this run")
        for heading, gone in lists["reached"]:
            print(heading)
            for g in gone:
                print("    " + g)
    if args.only in (None, "new"):
        print("== new: never ran, not on the page")
        for line in lists["new"]:
            print("    " + line)
    if args.only in (None, "counts"):
        print("== counts: a heading's (N) against the functions its names stand for")
        for line in lists["counts"]:
            print("    " + line)
    shown = [lists[k] for k in ("reached", "new", "counts") if args.only in (None, k)]
    return 1 if any(shown) else 0


if __name__ == "__main__":
    sys.exit(main())
