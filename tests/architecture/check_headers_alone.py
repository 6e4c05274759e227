#!/usr/bin/env python3
"""Every header of the given folders compiles on its own.

Each header is included alone in a translation unit of one line and run
through the compiler with -fsyntax-only, with the flags the build gives the
library that holds it (read from the build's compile_commands.json), but
without the precompiled header and outside any unity batch: a header that
leans on what another file included before it fails here. The headers are
compiled in parallel; each failure names the header and shows the
compiler's first lines.

  check_headers_alone.py BUILD_DIR SOURCE_DIR FOLDER=TARGET... [--jobs N]
                         [--except PATH]... [--cache FILE]

FOLDER is a folder of SOURCE_DIR whose headers are checked, TARGET the
build target whose compile flags they get; a header takes the target of the
longest FOLDER that holds it. --except leaves a folder or a header under
them out.

A cold run costs about a second of processor time per header (the GUI
headers bring in the toolkit's). --cache keeps, for each header that passed,
a digest of its flags and of every file of the tree it includes, directly or
not: a later run compiles again only the headers whose digest changed.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

# The compiler's lines shown for each header that fails.
SHOWN_LINES = 12


def target_flags(build_dir, targets):
    """Maps each target to the flags of one of its compile commands, with
    the output, the input, the precompiled header and the language choice
    taken out."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    flags = {}
    for entry in commands:
        match = re.search(r"CMakeFiles/([^/]+)\.dir/", entry["file"] + " " + entry.get("command", ""))
        if not match or match.group(1) not in targets or match.group(1) in flags:
            continue
        words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        if "c++-header" in words:
            continue  # the precompiled header's own build
        kept = [words[0]]
        skip = False
        for word in words[1:]:
            if skip:
                skip = False
            elif word in ("-o", "-c", "-include", "-x"):
                skip = True
            elif word != "-Winvalid-pch" and word != entry["file"]:
                kept.append(word)
        flags[match.group(1)] = (kept, entry["directory"])
    return flags


def headers_of(source_dir, folders, excepted):
    """Each header under the folders, but for the excepted ones and those
    in excepted folders, with the target of the longest folder that holds
    it."""
    found = {}
    for folder in sorted(folders, key=len):
        for root, _, files in os.walk(os.path.join(source_dir, folder)):
            for name in files:
                path = os.path.relpath(os.path.join(root, name), source_dir)
                if name.endswith((".h", ".hpp")) and not any(path == e or path.startswith(e + "/") for e in excepted):
                    found[path] = folders[folder]
    return sorted(found.items())


QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def tree_closure(source_dir, header):
    """The files of the tree the header includes, directly or not, itself
    among them, read the way the compiler finds a quoted include: beside the
    including file, then from the tree's root."""
    seen = set()
    pending = [header]
    while pending:
        path = pending.pop()
        if path in seen:
            continue
        seen.add(path)
        try:
            with open(os.path.join(source_dir, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        for name in QUOTED_INCLUDE.findall(text):
            for candidate in (os.path.normpath(os.path.join(os.path.dirname(path), name)), os.path.normpath(name)):
                if os.path.isfile(os.path.join(source_dir, candidate)):
                    pending.append(candidate)
                    break
    return sorted(seen)


def digest(source_dir, header, command):
    hasher = hashlib.sha256("\0".join(command).encode())
    for path in tree_closure(source_dir, header):
        hasher.update(b"\0" + path.encode() + b"\0")
        with open(os.path.join(source_dir, path), "rb") as f:
            hasher.update(f.read())
    return hasher.hexdigest()


def load_cache(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def compile_alone(header, command, directory):
    unit = '#include "%s"\n' % header
    result = subprocess.run(
        command + ["-fsyntax-only", "-x", "c++", "-"],
        input=unit,
        capture_output=True,
        text=True,
        cwd=directory,
        check=False,
    )
    return header, result.returncode, result.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("source_dir")
    parser.add_argument("folders", nargs="+", metavar="FOLDER=TARGET")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--except", dest="excepted", action="append", default=[], metavar="PATH")
    parser.add_argument("--cache", metavar="FILE")
    args = parser.parse_args()

    folders = {}
    for pair in args.folders:
        folder, _, target = pair.partition("=")
        if not target:
            parser.error("not FOLDER=TARGET: " + pair)
        folders[folder.rstrip("/")] = target
    for folder in folders:
        if not os.path.isdir(os.path.join(args.source_dir, folder)):
            print("no such folder: " + folder, file=sys.stderr)
            return 2

    flags = target_flags(args.build_dir, set(folders.values()))
    missing = sorted(set(folders.values()) - set(flags))
    if missing:
        print("no compile command of: " + ", ".join(missing), file=sys.stderr)
        return 2

    headers = headers_of(args.source_dir, folders, [e.rstrip("/") for e in args.excepted])
    cache = load_cache(args.cache) if args.cache else {}
    digests = {header: digest(args.source_dir, header, flags[target][0]) for header, target in headers}
    passed = {header: d for header, d in digests.items() if cache.get(header) == d}
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = [pool.submit(compile_alone, header, *flags[target]) for header, target in headers if header not in passed]
        for job in concurrent.futures.as_completed(jobs):
            header, status, errors = job.result()
            if status != 0:
                failed.append((header, errors))
            else:
                passed[header] = digests[header]
    if args.cache:
        with open(args.cache, "w", encoding="utf-8") as f:
            json.dump(passed, f, indent=0, sort_keys=True)

    for header, errors in sorted(failed):
        print("%s does not compile on its own:" % header)
        for line in errors.splitlines()[:SHOWN_LINES]:
            print("    " + line)
    print("%d of %d headers compile on their own (%d compiled, the others passed unchanged before)"
          % (len(headers) - len(failed), len(headers), len(jobs)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
