#!/usr/bin/env python3
"""Checks that a test notices a small change of the code it covers.

Applies one mutation to one line of a source file in the working tree,
builds one test target with ninja, runs that test binary and reports
"caught" (the tests failed) or "survived" (they passed). The file's original
text is kept in a scratch copy and always put back afterwards: after a
failed build, a failed run, Ctrl-C or a termination signal.

Examples:
  scripts/mutate.py dsplib/oscillators/GrainEffects.cpp --regex 'kPreDamping = ' \\
      --mutation change-constant --build-dir build --target dsplib_tests --filter 'GrainEffects*'
  scripts/mutate.py dsplib/generators/IGenerator.cpp --line 575 --replace 'mFreePhase = offset;' \\
      --build-dir build --target dsplib_tests

Exit status: 0 caught, 1 survived, 2 no mutation made (bad arguments, no
match, the mutant does not build). The build directory holds the mutant's
objects and binary until the next build recompiles the restored file.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

FLIPS = {"<": ">=", ">": "<=", "<=": ">", ">=": "<", "==": "!=", "!=": "=="}
# A comparison operator that is not part of <<, >>, ->, <=> or an assignment.
COMPARISON = re.compile(r"(?<![<>=!\-])(<=|>=|==|!=|<|>)(?![<>=])")
# A numeric literal that does not continue an identifier.
NUMBER = re.compile(
    r"(?<![\w.])((?:\d+\.\d*|\.\d+)(?:[eE][+-]?\d+)?[fF]?|\d+[eE][+-]?\d+[fF]?|0[xX][0-9a-fA-F]+[uUlL]*|\d+[uUlL]*)(?![\w.])"
)


class Interrupted(Exception):
    pass


def on_signal(signum, _frame):
    raise Interrupted(f"signal {signum}")


def flip_comparison(line, index):
    matches = list(COMPARISON.finditer(line))
    if index >= len(matches):
        return None
    m = matches[index]
    return line[: m.start()] + FLIPS[m.group(1)] + line[m.end() :]


def changed_number(text):
    body = text.rstrip("fFuUlL")
    suffix = text[len(body) :]
    if body.lower().startswith("0x"):
        return hex(int(body, 16) + 1) + suffix
    if re.fullmatch(r"\d+", body):
        return str(int(body) + 1) + suffix
    value = float(body)
    new = value * 1.001 if value != 0.0 else 0.001
    out = f"{new:.9g}"
    if "." not in out and "e" not in out:
        out += ".0"
    return out + suffix


def change_constant(line, index):
    matches = list(NUMBER.finditer(line))
    if index >= len(matches):
        return None
    m = matches[index]
    return line[: m.start()] + changed_number(m.group(1)) + line[m.end() :]


def negate_refusal(line, _index):
    """return false <-> return true, else negates the first if (...) condition."""
    for a, b in (("return false", "return true"), ("return true", "return false")):
        if a in line:
            return line.replace(a, b, 1)
    start = re.search(r"\bif\s*\(", line)
    if start is None:
        return None
    open_at = start.end() - 1
    depth = 0
    for i in range(open_at, len(line)):
        if line[i] == "(":
            depth += 1
        elif line[i] == ")":
            depth -= 1
            if depth == 0:
                inner = line[open_at + 1 : i]
                return line[: open_at + 1] + "!(" + inner + ")" + line[i:]
    return None


MUTATIONS = {
    "flip-comparison": flip_comparison,
    "change-constant": change_constant,
    "negate-refusal": negate_refusal,
}


def find_line(lines, args):
    if args.line is not None:
        if not 1 <= args.line <= len(lines):
            return None
        if args.regex and not re.search(args.regex, lines[args.line - 1]):
            return None
        return args.line - 1
    hits = [i for i, text in enumerate(lines) if re.search(args.regex, text)]
    if args.occurrence >= len(hits):
        return None
    return hits[args.occurrence]


def mutate_line(line, args):
    if args.replace is not None:
        if args.regex:
            new, count = re.subn(args.regex, args.replace, line, count=1)
            return new if count else None
        ending = "\n" if line.endswith("\n") else ""
        return args.replace + ending
    return MUTATIONS[args.mutation](line, args.index)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("file", help="source file, relative to the working tree or absolute")
    where = parser.add_argument_group("where (one of --line, --regex; both narrow to that line)")
    where.add_argument("--line", type=int, help="1-based line number")
    where.add_argument("--regex", help="the first line matching it (with --replace: the text replaced)")
    where.add_argument("--occurrence", type=int, default=0, help="use the n-th matching line (from 0)")
    what = parser.add_mutually_exclusive_group(required=True)
    what.add_argument("--replace", help="replacement for the --regex match, or for the whole --line")
    what.add_argument("--mutation", choices=sorted(MUTATIONS), help="a built-in mutation of the line")
    parser.add_argument("--index", type=int, default=0, help="which comparison or constant of the line (from 0)")
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--target", required=True, help="ninja target of the test binary")
    parser.add_argument("--binary", help="test binary (default: BUILD_DIR/tests/TARGET)")
    parser.add_argument("--filter", help="gtest filter")
    parser.add_argument("--xvfb", action="store_true", help="run the binary under xvfb-run")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--timeout", type=int, default=900, help="seconds for the test run")
    parser.add_argument("--dry-run", action="store_true", help="show the mutated line only")
    args = parser.parse_args()
    if args.line is None and args.regex is None:
        parser.error("give --line or --regex")

    path = os.path.abspath(args.file)
    with open(path, encoding="utf-8") as f:
        original = f.read()
    lines = original.splitlines(keepends=True)
    at = find_line(lines, args)
    if at is None:
        print(f"no line of {args.file} matches", file=sys.stderr)
        return 2
    mutated_line = mutate_line(lines[at], args)
    if mutated_line is None or mutated_line == lines[at]:
        print(f"line {at + 1} of {args.file} offers nothing to mutate: {lines[at].strip()}", file=sys.stderr)
        return 2
    print(f"{args.file}:{at + 1}")
    print(f"  - {lines[at].strip()}")
    print(f"  + {mutated_line.strip()}")
    if args.dry_run:
        return 0

    scratch = tempfile.mkdtemp(prefix="mutate-")
    kept = os.path.join(scratch, os.path.basename(path))
    shutil.copy2(path, kept)
    previous = {s: signal.signal(s, on_signal) for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)}
    verdict = 2
    try:
        lines[at] = mutated_line
        with open(path, "w", encoding="utf-8") as f:
            f.write("".join(lines))
        build = subprocess.run(
            ["nice", "ninja", "-C", args.build_dir, "-j", str(args.jobs), args.target],
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            text=True,
        )
        if build.returncode != 0:
            print("\n".join(build.stdout.splitlines()[-15:]))
            print("not built: the mutant does not compile")
            return 2
        binary = args.binary or os.path.join(args.build_dir, "tests", args.target)
        command = [binary]
        if args.filter:
            command.append(f"--gtest_filter={args.filter}")
        if args.xvfb:
            command = ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24 -noreset"] + command
        env = dict(os.environ, TAVORIN_TEST="1")
        try:
            run = subprocess.run(
                command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env, timeout=args.timeout
            )
            failed = [l for l in run.stdout.splitlines() if l.startswith("[  FAILED  ]") and "listed below" not in l]
            caught = run.returncode != 0
            for l in failed[: len(failed) // 2 or len(failed)]:
                print(f"  {l}")
        except subprocess.TimeoutExpired:
            print(f"  the run took more than {args.timeout} s")
            caught = True
        print("caught" if caught else "survived")
        verdict = 0 if caught else 1
    except Interrupted as e:
        print(f"interrupted ({e}); restoring {args.file}", file=sys.stderr)
        verdict = 2
    finally:
        shutil.copyfile(kept, path)
        # A new time stamp: the next build recompiles the original.
        os.utime(path, None)
        shutil.rmtree(scratch, ignore_errors=True)
        for s, handler in previous.items():
            signal.signal(s, handler)
    return verdict


if __name__ == "__main__":
    sys.exit(main())
