#!/usr/bin/env python3
"""Checks every quoted #include under app/, platform/, host/ and tools/devserver/ against the layers.

Usage: check_layers.py [ROOT]   (ROOT defaults to the checkout holding this script)
Prints one line per wrong include (file:line: reason) and exits 1 when there is any.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_layers(path):
    ranks, uses, section, rank = {}, set(), None, 0
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("["):
                section = line
                continue
            if section == "[layers]":
                names = line.split()
                for n in names:
                    ranks[n] = (rank, len(names) > 1)
                rank += 1
            elif section == "[uses]":
                a, _, b = line.partition("->")
                uses.add((a.strip(), b.strip()))
    return ranks, uses


def find_cycle(uses):
    graph = {}
    for a, b in uses:
        graph.setdefault(a, set()).add(b)
    state = {}

    def visit(n, trail):
        state[n] = 1
        for m in graph.get(n, ()):
            if state.get(m) == 1:
                return trail + [n, m]
            if m not in state:
                found = visit(m, trail + [n])
                if found:
                    return found
        state[n] = 2
        return None

    for n in list(graph):
        if n not in state:
            found = visit(n, [])
            if found:
                return found
    return None


def app_folder(rel):
    """'app/net/api_client.h' -> 'net'; None outside app/."""
    parts = rel.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "app" else None


def check_file(root, rel, ranks, uses, problems):
    top = rel.split("/")[0]
    own = app_folder(rel)
    in_ui = "/ui/" in rel
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for no, text in enumerate(f, 1):
            m = INCLUDE.match(text)
            if not m:
                continue
            inc = m.group(1)
            where = f"{rel}:{no}: #include \"{inc}\""
            if "/" not in inc:
                continue  # beside the including file
            head = inc.split("/")[0]
            if top == "platform":
                if head != "platform" and not inc.startswith("data/"):
                    problems.append(f"{where}: platform/ includes only platform/")
                continue
            if top == "tools":
                # The development server is the client's independent peer: it shares no app code.
                if head not in ("tools", "platform"):
                    problems.append(f"{where}: the development server includes only its own code and platform/")
                continue
            if top == "host":
                continue  # the executable sits above everything
            # app/
            if head == "platform" or inc.startswith("data/"):
                continue
            if head in ("host", "tools", "tests"):
                problems.append(f"{where}: app/ never includes {head}/")
                continue
            if head not in ranks:
                problems.append(f"{where}: '{head}' is not a folder of the layers (scripts/layers.txt)")
                continue
            if "/ui/" in "/" + inc and not in_ui:
                problems.append(f"{where}: logic includes a ui/ folder")
                continue
            if head == own:
                continue
            (mine, mine_feature), (theirs, theirs_feature) = ranks[own], ranks[head]
            if theirs < mine:
                continue
            if theirs == mine and mine_feature and theirs_feature and (own, head) in uses:
                continue
            if theirs == mine:
                problems.append(f"{where}: feature '{own}' may not use '{head}' (no such line under [uses])")
            else:
                problems.append(f"{where}: '{own}' may not include '{head}', a layer above it")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ranks, uses = read_layers(os.path.join(root, "scripts", "layers.txt"))
    problems = []
    for a, b in sorted(uses):
        if a not in ranks or b not in ranks:
            problems.append(f"scripts/layers.txt: use '{a} -> {b}' names an unknown folder")
    cycle = find_cycle(uses)
    if cycle:
        problems.append("scripts/layers.txt: the feature uses form a circle: " + " -> ".join(cycle))
    for folder in os.listdir(os.path.join(root, "app")):
        if os.path.isdir(os.path.join(root, "app", folder)) and folder not in ranks:
            problems.append(f"app/{folder}: folder is not in scripts/layers.txt")
    for base in ("app", "platform", "host", os.path.join("tools", "devserver")):
        for dirpath, _, files in os.walk(os.path.join(root, base)):
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    rel = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                    check_file(root, rel, ranks, uses, problems)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the layers")
        return 1
    print("layers: every include follows scripts/layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
