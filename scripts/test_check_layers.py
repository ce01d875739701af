#!/usr/bin/env python3
"""Shows that check_layers.py passes a clean tree and names each kind of wrong include."""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def make_tree(root, files):
    os.makedirs(os.path.join(root, "scripts"))
    shutil.copy(os.path.join(HERE, "layers.txt"), os.path.join(root, "scripts", "layers.txt"))
    for d in ("app", "platform", "host", os.path.join("tools", "devserver")):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def run(files):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, files)
        p = subprocess.run([sys.executable, os.path.join(HERE, "check_layers.py"), root],
                           capture_output=True, text=True)
        return p.returncode, p.stdout


CLEAN = {
    "app/base/a.h": "#pragma once\n",
    "app/net/b.h": '#include "base/a.h"\n#include "platform/clock.h"\n',
    "app/stocks/c.h": '#include "net/b.h"\n',
    "app/market/d.h": '#include "stocks/c.h"\n',
    "app/market/ui/e.h": '#include "market/d.h"\n#include "widgets/ui/x.h"\n',
    "app/widgets/ui/x.h": "#pragma once\n",
    "app/shell/f.h": '#include "market/d.h"\n',
    "platform/g.h": '#include "platform/clock.h"\n',
    "host/h.cpp": '#include "shell/f.h"\n',
}

WRONG = [
    ("upward", {"app/base/a.h": '#include "shell/f.h"\n'}, "app/base/a.h:1", "a layer above it"),
    ("feature outside the table", {"app/stocks/c.h": '#include "market/d.h"\n'}, "app/stocks/c.h:1", "may not use 'market'"),
    ("logic into ui", {"app/market/d.h": '#include "stocks/c.h"\n#include "widgets/ui/x.h"\n'},
     "app/market/d.h:2", "logic includes a ui/ folder"),
    ("platform into app", {"platform/g.h": '#include "base/a.h"\n'}, "platform/g.h:1", "platform/ includes only platform/"),
    ("devserver into app", {"tools/devserver/s.cpp": '#include "net/b.h"\n'}, "tools/devserver/s.cpp:1", "includes only its own code"),
    ("unknown folder", {"app/nowhere/z.h": "#pragma once\n"}, "app/nowhere", "not in scripts/layers.txt"),
    ("the logic of a feature into screens it may not use",
     {"app/stocks/ui/s.h": "#pragma once\n", "app/market/d.h": '#include "stocks/ui/s.h"\n'},
     "app/market/d.h:1", "logic includes a ui/ folder"),
    ("screens into screens through a logic-only line",
     {"app/watchlist/ui/w.h": "#pragma once\n", "app/stocks/ui/s.h": '#include "watchlist/ui/w.h"\n'},
     "app/stocks/ui/s.h:1", "may not use 'watchlist/ui'"),
    ("logic through a screens-only line",
     {"app/stocks/ui/s.h": "#pragma once\n", "app/watchlist/w.h": '#include "stocks/c.h"\n'},
     "app/watchlist/w.h:1", "feature 'watchlist' may not use 'stocks'"),
]

# Lines of the table that close a circle over the halves of the features.
CIRCLES = [
    ("screens both ways", ["stocks/ui -> watchlist/ui"]),
    ("logic back into the screens' user", ["watchlist -> stocks"]),
]


def main():
    failures = 0
    code, out = run(CLEAN)
    if code != 0:
        print("FAIL clean tree rejected:\n" + out)
        failures += 1
    for name, change, where, reason in WRONG:
        files = dict(CLEAN)
        files.update(change)
        code, out = run(files)
        if code == 0 or where not in out or reason not in out:
            print(f"FAIL {name}: exit {code}, output:\n{out}")
            failures += 1
    for name, lines in CIRCLES:
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, CLEAN)
            with open(os.path.join(root, "scripts", "layers.txt"), "a", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            p = subprocess.run([sys.executable, os.path.join(HERE, "check_layers.py"), root],
                               capture_output=True, text=True)
        if p.returncode == 0 or "form a circle" not in p.stdout:
            print(f"FAIL circle {name}: exit {p.returncode}, output:\n{p.stdout}")
            failures += 1
    total = 1 + len(WRONG) + len(CIRCLES)
    print(f"{total - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
