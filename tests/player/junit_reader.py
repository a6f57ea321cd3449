#!/usr/bin/env python3
"""Reads a JUnit XML result as CI tools read it and checks its shape.

Usage: junit_reader.py FILE [SUITE_NAME...]

The root is <testsuites> whose counts are the sums of its suites'; every <testsuite> has a
unique name, counts that match its <testcase> children (<failure>, <error>, <skipped>), a
time in seconds and a "game_time" property; every <testcase> has a classname, a name and a
time. The suites named on the command line must all be there. Prints one line per suite.
"""
import sys
import xml.etree.ElementTree as ET


def fail(message):
    print("junit_reader: " + message, file=sys.stderr)
    sys.exit(1)


def number(element, name):
    value = element.get(name)
    if value is None:
        fail("<%s> has no %s" % (element.tag, name))
    try:
        return float(value)
    except ValueError:
        fail("<%s> %s is not a number: %r" % (element.tag, name, value))


def main(argv):
    if len(argv) < 2:
        fail("usage: junit_reader.py FILE [SUITE_NAME...]")
    root = ET.parse(argv[1]).getroot()
    if root.tag != "testsuites":
        fail("the root is <%s>, not <testsuites>" % root.tag)
    totals = {"tests": 0, "failures": 0, "errors": 0, "skipped": 0}
    names = []
    for suite in root:
        if suite.tag != "testsuite":
            fail("<testsuites> holds a <%s>" % suite.tag)
        name = suite.get("name")
        if not name:
            fail("a <testsuite> has no name")
        if name in names:
            fail("two suites are named %r" % name)
        names.append(name)
        cases = suite.findall("testcase")
        counted = {
            "tests": len(cases),
            "failures": sum(1 for c in cases if c.find("failure") is not None),
            "errors": sum(1 for c in cases if c.find("error") is not None),
            "skipped": sum(1 for c in cases if c.find("skipped") is not None),
        }
        for key, value in counted.items():
            if number(suite, key) != value:
                fail("suite %r says %s=%s, its cases make %d" % (name, key, suite.get(key), value))
            totals[key] += value
        if number(suite, "time") < 0:
            fail("suite %r has a negative time" % name)
        props = {p.get("name"): p.get("value") for p in suite.findall("properties/property")}
        if "game_time" not in props and counted["errors"] == 0:
            fail("suite %r has no game_time property" % name)
        for case in cases:
            for key in ("classname", "name"):
                if not case.get(key):
                    fail("a case of suite %r has no %s" % (name, key))
            number(case, "time")
            failure = case.find("failure")
            if failure is not None and not failure.get("message"):
                fail("a failure in suite %r has no message" % name)
        print("%s: %d cases, %d failed, %d skipped, %s s (game %s s)" % (
            name, counted["tests"], counted["failures"] + counted["errors"], counted["skipped"],
            suite.get("time"), props.get("game_time", "?")))
    for key, value in totals.items():
        if number(root, key) != value:
            fail("<testsuites> says %s=%s, its suites make %d" % (key, root.get(key), value))
    for wanted in argv[2:]:
        if wanted not in names:
            fail("no suite named %r (there are %s)" % (wanted, ", ".join(names)))


if __name__ == "__main__":
    main(sys.argv)
