#!/usr/bin/env python3
"""Lists the routines declared in the headers of src/ and where they are
called from: the program's own code (src/), the tests (tests/) and the
benchmarks (bench/). A routine that only tests or benchmarks call, or that
nothing calls, is code the run never executes: the tests of it prove
nothing about a run and the benchmarks of it time nothing a run does.

    tools/unused_routines.py [--all]

Prints the routines called only from tests/ or bench/ and those called from
nowhere, and exits 1 when there is any; with --all it first prints every
routine with the number of places that call it in src/, tests/ and bench/.

How it reads the code: a routine is a free function declared or defined at
the start of a line (column 0) of a header under src/; a call is any other
appearance of its name followed by "(", or passed as a value ("&name", or
the name alone as an argument or a list element),
outside comments and string literals, in any .h or .cpp of src/, tests/ or
bench/. Overloads share their name and are counted together. A routine
that only its own file's routines call counts as called from src/.
"""
import bisect
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PARTS = ("src", "tests", "bench")

# A declaration or definition at column 0: optional specifiers, a return
# type, the name, then "(".
DECL = re.compile(
    r"^(?:(?:inline|constexpr|static|extern|\[\[nodiscard\]\])\s+)*"
    r"(?!return\b|using\b|typedef\b|struct\b|class\b|enum\b|namespace\b|template\b|case\b|else\b|if\b|for\b|while\b)"
    r"[A-Za-z_][\w:<>, \t\*&]*?[ \t\*&]([A-Za-z_]\w*)\s*\(", re.MULTILINE)
NOT_ROUTINES = {"operator"}


def strip_comments_and_strings(text):
    """The text with comments and string and character literals blanked,
    line breaks kept, so that line numbers stay."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == '"' or c == "'":
            # A raw string is not used in this code base.
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def sources():
    for part in PARTS:
        for p in sorted((ROOT / part).rglob("*")):
            if p.suffix in (".h", ".cpp") and p.is_file():
                yield part, p


def main():
    show_all = "--all" in sys.argv[1:]
    # "decltype(auto)" reads as a return type, not as a call of decltype.
    code = {p: strip_comments_and_strings(p.read_text()).replace("decltype(auto)", "auto") for _, p in sources()}
    part_of = {p: part for part, p in sources()}

    # Routines declared in the headers of src/, with the header that
    # declares them.
    declared = {}
    for p, text in code.items():
        if part_of[p] != "src" or p.suffix != ".h":
            continue
        for line in text.splitlines():
            m = DECL.match(line)
            if m and m.group(1) not in NOT_ROUTINES:
                declared.setdefault(m.group(1), p.relative_to(ROOT))

    # Every call: an appearance of the name that is not a declaration or
    # definition at column 0.
    calls = {name: {part: set() for part in PARTS} for name in declared}
    pattern = re.compile(r"(?<![\w.>:])(?:tavo::)?(&\s*)?([A-Za-z_]\w*)\s*(\()?")
    # A routine passed as a value: an argument or a list element of its own.
    as_value = re.compile(r"(?<=[(,{=])\s*(?:tavo::)?([A-Za-z_]\w*)\s*(?=[),};])")
    for p, text in code.items():
        starts = [0] + [i + 1 for i, c in enumerate(text) if c == "\n"]
        # Where each declaration at column 0 names its routine.
        heads = {head.start(1) for head in DECL.finditer(text)}
        values = {v.start(1) for v in as_value.finditer(text)}
        for m in pattern.finditer(text):
            name = m.group(2)
            if name not in calls or m.start(2) in heads:
                continue
            if not (m.group(3) or m.group(1) or m.start(2) in values):
                continue
            number = bisect.bisect_right(starts, m.start(2))
            calls[name][part_of[p]].add(f"{p.relative_to(ROOT)}:{number}")

    if show_all:
        print(f"{'routine':40} {'src':>5} {'tests':>5} {'bench':>5}  declared in")
        for name in sorted(declared):
            c = calls[name]
            print(f"{name:40} {len(c['src']):5} {len(c['tests']):5} {len(c['bench']):5}  {declared[name]}")
        print()

    only_tests = [n for n in sorted(declared) if not calls[n]["src"] and (calls[n]["tests"] or calls[n]["bench"])]
    nowhere = [n for n in sorted(declared) if not any(calls[n].values())]
    for name in only_tests:
        where = sorted(calls[name]["tests"] | calls[name]["bench"])
        print(f"called only from tests/ or bench/: {name} ({declared[name]}), from {', '.join(where)}")
    for name in nowhere:
        print(f"called from nowhere: {name} ({declared[name]})")
    print(f"{len(declared)} routines declared in src/ headers; {len(only_tests)} called only from tests/ or bench/, "
          f"{len(nowhere)} from nowhere")
    return 1 if only_tests or nowhere else 0


if __name__ == "__main__":
    sys.exit(main())
