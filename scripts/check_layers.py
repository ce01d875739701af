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


def split_half(name):
    """'stocks' -> ('stocks', False); 'stocks/ui' -> ('stocks', True); None for any other form."""
    base, sep, rest = name.partition("/")
    if not sep:
        return base, False
    return (base, True) if rest == "ui" else None


def use_edges(uses):
    """The uses as edges between halves ('stocks' the logic, 'stocks/ui' the screens).

    On the left a plain name stands for the whole feature, 'x/ui' for its screens only; on the
    right a plain name admits the feature's logic only, 'x/ui' its screens and the logic they
    show. Every feature's screens use its own logic.
    """
    edges = set()
    for a, b in uses:
        left, right = split_half(a), split_half(b)
        if not left or not right:
            continue
        sources = [left[0] + "/ui"] if left[1] else [left[0], left[0] + "/ui"]
        targets = [right[0] + "/ui", right[0]] if right[1] else [right[0]]
        for src in sources:
            for dst in targets:
                edges.add((src, dst))
    for a, b in list(edges):
        if a.endswith("/ui"):
            edges.add((a, a[: -len("/ui")]))
    return {(a, b) for a, b in edges if a != b}


def may_use(uses, own, own_ui, head, inc_ui):
    for a, b in uses:
        left, right = split_half(a) or (None, None), split_half(b) or (None, None)
        if left[0] != own or right[0] != head:
            continue
        if left[1] and not own_ui:
            continue  # a use by the screens only
        if inc_ui and not right[1]:
            continue  # the logic only
        return True
    return False


def find_cycle(uses):
    graph = {}
    for a, b in use_edges(uses):
        graph.setdefault(a, set()).add(b)
    state = {}

    def visit(n, trail):
        state[n] = 1
        for m in sorted(graph.get(n, ())):
            if state.get(m) == 1:
                return trail + [n, m]
            if m not in state:
                found = visit(m, trail + [n])
                if found:
                    return found
        state[n] = 2
        return None

    for n in sorted(graph):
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
            if theirs == mine and mine_feature and theirs_feature and may_use(uses, own, in_ui, head, "/ui/" in "/" + inc):
                continue
            if theirs == mine:
                half = f"'{head}/ui'" if "/ui/" in "/" + inc else f"'{head}'"
                user = f"'{own}/ui'" if in_ui else f"'{own}'"
                problems.append(f"{where}: feature {user} may not use {half} (no such line under [uses])")
            else:
                problems.append(f"{where}: '{own}' may not include '{head}', a layer above it")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ranks, uses = read_layers(os.path.join(root, "scripts", "layers.txt"))
    problems = []
    for a, b in sorted(uses):
        left, right = split_half(a), split_half(b)
        if not left or not right or left[0] not in ranks or right[0] not in ranks:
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
