#!/usr/bin/env python3
"""Shows what suite_batch.py writes for two suites: every header before the first suite's
namespace (once each, the suites' own .moc files left in place), each suite behind a namespace
of its own with its main() in the table, and an unchanged batch left untouched."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

SUITE_A = """#include "charts/a.h"
#include <QtTest>
namespace { int helper() { return 1; } }
class Tst : public QObject { Q_OBJECT };
QTEST_MAIN(Tst)
#include "tst_a.moc"
"""
SUITE_B = """#include <QtTest>
#include "store/b.h"
namespace { int helper() { return 2; } }
class Tst : public QObject { Q_OBJECT };
QTEST_MAIN(Tst)
#include "tst_b.moc"
"""


def generate(root, out):
    suites = [os.path.join(root, "charts", "tst_a.cpp"), os.path.join(root, "charts", "tst_b.cpp")]
    subprocess.run([sys.executable, os.path.join(HERE, "suite_batch.py"), "--root", root, out] + suites, check=True)
    with open(out, encoding="utf-8") as f:
        return f.read()


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "charts"))
        for name, text in (("tst_a.cpp", SUITE_A), ("tst_b.cpp", SUITE_B)):
            with open(os.path.join(root, "charts", name), "w", encoding="utf-8") as f:
                f.write(text)
        out = os.path.join(root, "batch", "suites_x_0.cpp")
        text = generate(root, out)
        lines = text.splitlines()
        first_namespace = next(i for i, l in enumerate(lines) if l.startswith("namespace "))
        includes = [l for l in lines[:first_namespace] if l.startswith("#include")]
        expected = ['#include "support/suite_batch.h"', '#include "charts/a.h"', "#include <QtTest>",
                    '#include "store/b.h"']
        if includes != expected:
            failures.append("headers before the suites: %r" % includes)
        if any(".moc" in l for l in lines if l.startswith("#include")):
            failures.append("a suite's .moc is included by the batch itself")
        for name in ("tst_a", "tst_b"):
            opening = "namespace tavo_batched_%s { namespace {" % name
            # By its path below the root: the same text in every checkout.
            if opening not in lines or lines[lines.index(opening) + 1] != '#include "charts/%s.cpp"' % name:
                failures.append("%s is not wrapped in its own namespace" % name)
            if '        {"%s", &tavo_batched_%s::main},' % (name, name) not in lines:
                failures.append("%s is missing from the table of mains" % name)
        before = os.stat(out).st_mtime_ns
        os.utime(out, ns=(before - 10**9, before - 10**9))
        generate(root, out)
        if os.stat(out).st_mtime_ns != before - 10**9:
            failures.append("an unchanged batch was written again (it would compile again)")
    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
