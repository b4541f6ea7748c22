#!/usr/bin/env python3
"""Lists the tests a CTest run skipped, with the reason each test gave, and
fails when one of them is not among the expected skips.

    check_skips.py SUITE JUNIT [NAME=REASON ...]

JUNIT is the file of `ctest --output-junit`; each NAME=REASON names a test
that may skip in this suite and why. Exit status 1 on an unexpected skip
or an unreadable file.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree


def skip_reason(output):
    """The message of GoogleTest's GTEST_SKIP: the lines between
    "file:line: Skipped" and the "[  SKIPPED ]" line."""
    match = re.search(r"^\S+:\d+: Skipped\n(.*?)^\[  SKIPPED \]", output, re.M | re.S)
    return " ".join(match.group(1).split()) if match else "(no reason given)"


def main():
    suite, junit = sys.argv[1], sys.argv[2]
    expected = dict(arg.split("=", 1) for arg in sys.argv[3:])
    try:
        cases = ElementTree.parse(junit).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        print(f"{suite}: cannot read the test results {junit}: {error}")
        return 1
    # A parameterised test's name ends in "  # GetParam() = ..." after its own.
    skipped = [(case.get("name").split("  # ")[0], skip_reason(case.findtext("system-out") or ""))
               for case in cases if case.get("status") == "notrun"]
    unexpected = [name for name, _ in skipped if name not in expected]
    for name, reason in skipped:
        if name in expected:
            print(f"  skipped as expected: {name}: {reason} ({expected[name]})")
        else:
            print(f"  UNEXPECTED SKIP: {name}: {reason}")
    if unexpected:
        print(f"{suite}: {len(unexpected)} unexpected skip(s); install what they need "
              f"(scripts/packages.sh) or mend the test.")
        return 1
    print(f"{suite}: no unexpected skip ({len(skipped)} expected skip(s)).")
    return 0


if __name__ == "__main__":
    sys.exit(main())
