#!/usr/bin/env python3
"""Shows that unity_names.py passes file-local names that cannot meet in a batch and names each
kind that can."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        p = subprocess.run([sys.executable, os.path.join(HERE, "unity_names.py"), "--strict", "--root", root,
                            os.path.join(root, "app")], capture_output=True, text=True)
        return p.returncode, p.stdout + p.stderr


CLEAN = {
    # Names unique within their folder, one entity brought in twice, a fallback macro under its
    # own #ifndef, a macro undone at the end, members defined out of line in both files.
    "app/w/ui/a.cpp": """#include "w/ui/a.h"
#ifndef TAVO_LIMIT
#define TAVO_LIMIT 4
#endif
#define ROW_GAP 3
namespace tavo {
namespace {
using icon_geometry::at;
constexpr int kCardGap = 8;
char fill() { return u'_'; }
QString cardLabel(int n) { return QString::number(n + ROW_GAP); }
} // namespace
int Card::gap() const { return kCardGap; }
} // namespace tavo
#undef ROW_GAP
""",
    "app/w/ui/b.cpp": """namespace tavo {
namespace {
using icon_geometry::at;
constexpr int kListGap = 8;
const char* kNote = "kCardGap cardLabel(";
QString listLabel(double v) { return QString::number(v); }
} // namespace
int List::gap() const { return kListGap; }
} // namespace tavo
""",
    # another folder is another batch
    "app/v/ui/c.cpp": "namespace {\nconstexpr int kCardGap = 2;\n}\n",
}

HEAD = "namespace tavo {\nnamespace {\n"
TAIL = "} // namespace\n} // namespace tavo\n"

WRONG = [
    ("helpers that overload (the silent case)",
     {"app/w/ui/a.cpp": HEAD + "QString label(int n) { return {}; }\n" + TAIL,
      "app/w/ui/b.cpp": HEAD + "QString label(double v) { return {}; }\n" + TAIL},
     "repeated  label: a.cpp:function, b.cpp:function"),
    ("a helper found after a character literal",
     {"app/w/ui/a.cpp": HEAD + "char c() { return u'\\''; }\nint pad() { return 1; }\n" + TAIL,
      "app/w/ui/b.cpp": HEAD + "int pad() { return 2; }\n" + TAIL},
     "repeated  pad"),
    ("static and const at namespace scope",
     {"app/w/ui/a.cpp": "namespace tavo {\nstatic int counter = 0;\nconst int kLimit = 3;\n}\n",
      "app/w/ui/b.cpp": "namespace tavo {\nstatic int counter;\nconst int kLimit = 4;\n}\n"},
     "repeated  counter"),
    ("namespace-scope const",
     {"app/w/ui/a.cpp": "namespace tavo {\nconst QColor kInk(0xFF000000);\n}\n",
      "app/w/ui/b.cpp": "namespace tavo {\nconstexpr double kInk = 1;\n}\n"},
     "repeated  kInk"),
    ("types and the constants of an unscoped enum",
     {"app/w/ui/a.cpp": HEAD + "enum Side { Left, Right };\nstruct Box : QWidget {\n int w = 0;\n};\n" + TAIL,
      "app/w/ui/b.cpp": HEAD + "enum class Edge { Left };\nconstexpr int Right = 2;\nclass Box;\n" + TAIL},
     "repeated  Right: a.cpp:enumerator, b.cpp:variable"),
    ("one alias for two types",
     {"app/w/ui/a.cpp": HEAD + "using Row = int;\n" + TAIL,
      "app/w/ui/b.cpp": HEAD + "using Row = double;\n" + TAIL},
     "repeated  Row: a.cpp:alias, b.cpp:alias"),
    ("a helper overloading a function another file's header declares",
     {"app/w/ui/a.cpp": HEAD + "QIcon paintedIcon(int glyph) { return {}; }\n" + TAIL,
      "app/w/ui/b.cpp": '#include "w/icons.h"\n',
      "app/w/icons.h": "#pragma once\nnamespace tavo {\nQIcon paintedIcon(const QString& name);\n}\n"},
     "header    paintedIcon (a.cpp) declared in app/w/icons.h, included by b.cpp"),
    ("a macro left defined",
     {"app/w/ui/a.cpp": "#define PAD 4\nint f() { return PAD; }\n"},
     "macro     PAD (a.cpp) has no #undef"),
]


def main():
    failures = []
    code, out = run(CLEAN)
    if code != 0 or out.strip():
        failures.append(f"clean tree reported:\n{out}")
    for name, files, expected in WRONG:
        code, out = run(files)
        if code == 0 or expected not in out:
            failures.append(f"{name}: expected '{expected}', got (exit {code}):\n{out}")
    for f in failures:
        print(f)
    print(f"{len(WRONG) + 1 - len(failures)} of {len(WRONG) + 1} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
