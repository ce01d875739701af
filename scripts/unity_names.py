#!/usr/bin/env python3
"""Lists file-local names that would meet in a unity batch (cmake/unity.cmake).

A batch compiles up to N .cpp files of one folder as one translation unit, so names that are
local to a file (anonymous namespaces, `static`, namespace-scope `const`/`constexpr`, `using`,
`typedef`, macros) become visible to the files after it. Two of one name either fail to compile
or, worse, overload each other and a call silently picks the other file's helper.

Usage: unity_names.py [--strict] [--used] [--notes] FOLDER...   (each FOLDER is searched
recursively for .cpp files; files are grouped by the folder they sit in, as the batches are)

Reports, per folder:
  repeated   a file-local name defined in two or more files (one entity brought in by several
             `using` lines, or one alias of the same type, is no clash)
  header     a file-local function that a project header, included by another file of the
             folder, declares too (the two would overload in the batch)
  macro      a #define in a .cpp without an #undef after it (a fallback under its own #ifndef
             stays: the build or a system header gives the same name)
  used       (--used) a file-local name of one file that another file of the folder names: mostly
             its own locals and members, worth a look when a helper is renamed
  note       (--notes) a `using namespace` at file scope: it reaches the files after it
With --strict the exit status is 1 when anything but notes is reported, so it runs as a check.
The scan is lexical (no preprocessing): it knows namespaces, classes and bodies by their braces.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\.\.\.|[0-9][\w.']*|\S")
KEYWORDS = {
    "alignas", "alignof", "auto", "bool", "break", "case", "catch", "char", "char8_t", "char16_t",
    "char32_t", "class", "const", "consteval", "constexpr", "constinit", "const_cast", "continue",
    "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit",
    "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
    "namespace", "new", "noexcept", "nullptr", "operator", "private", "protected", "public",
    "register", "reinterpret_cast", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "override", "final", "requires", "concept",
    "Q_OBJECT", "Q_GADGET", "Q_ENUM", "Q_PROPERTY", "Q_SIGNALS", "Q_SLOTS", "signals", "slots",
    "Q_DECLARE_METATYPE", "Q_INVOKABLE", "emit",
}


def strip(text):
    """Comments and literals out, preprocessor lines apart; returns (code, directives)."""
    out = []
    directives = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                if k > 0 and text[k - 1] == "\\":
                    j = k + 1
                    continue
                break
            directives.append(text[i:k])
            out.append("\n")
            i = k + 1
            continue
        if c == "/" and text.startswith("//", i):
            k = text.find("\n", i)
            i = n if k < 0 else k
            continue
        if c == "/" and text.startswith("/*", i):
            k = text.find("*/", i + 2)
            i = n if k < 0 else k + 2
            out.append(" ")
            continue
        if c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
                continue
        if c in "\"'":
            if c == "'":
                w = i
                while w > 0 and (text[w - 1].isalnum() or text[w - 1] in "_'"):
                    w -= 1
                if text[w].isdigit():
                    out.append(c)  # a digit separator, not a character
                    i += 1
                    continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append('""')
            continue
        out.append(c)
        line_start = c == "\n" or (line_start and c in " \t")
        i += 1
    return "".join(out), directives


def skip_angles(toks, i):
    """toks[i] is '<': index after the matching '>'."""
    depth = 0
    while i < len(toks):
        t = toks[i]
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        elif t == ">>":
            depth -= 2
            if depth <= 0:
                return i + 1
        elif t in (";", "{", "}"):
            return i
        i += 1
    return i


def declared_names(stmt):
    """Names a namespace-scope statement declares (without its body); [(name, kind)]."""
    toks = list(stmt)
    while toks and toks[0] == "template":
        toks = toks[skip_angles(toks, 1):] if len(toks) > 1 and toks[1] == "<" else toks[1:]
    if not toks:
        return []
    if toks[0] == "using":
        if len(toks) > 1 and toks[1] == "namespace":
            return [("namespace " + "".join(toks[2:]), "directive")]
        if "=" in toks:
            return [(toks[1], "alias " + "".join(toks[toks.index("=") + 1:]))]
        idents = [t for t in toks if re.match(r"[A-Za-z_]", t)]
        # one entity brought in by several files is the same name twice, no clash
        return [(idents[-1], "using " + "".join(toks[1:]))] if idents else []
    if toks[0] == "typedef":
        idents = [t for t in toks if re.match(r"[A-Za-z_]\w*$", t) and t not in KEYWORDS]
        return [(idents[-1], "alias")] if idents else []
    if toks[0] in ("static_assert", "friend", "extern") or toks[0] in ("Q_DECLARE_METATYPE",):
        return []
    # class / struct / union / enum heads (with or without a body)
    for k, t in enumerate(toks):
        if t == "(":
            break
        if t in ("class", "struct", "union", "enum"):
            j = k + 1
            if j < len(toks) and toks[j] in ("class", "struct"):
                j += 1
            while j < len(toks) and toks[j] in ("alignas",):
                j += 1
            names = []
            if j < len(toks) and re.match(r"[A-Za-z_]\w*$", toks[j]) and toks[j] not in KEYWORDS:
                # `struct Foo* make()` declares a function: only a head directly followed by
                # its end, a base list or a body is a type.
                after = toks[j + 1] if j + 1 < len(toks) else None
                if after in (None, ":", "final", ";") or (after == "<"):
                    names.append((toks[j], "type"))
                else:
                    break
            return names
    # functions and variables: the declarator's name is the identifier before the first
    # top-level '(' / '=' / '{' / '[' / ';' / ','
    names = []
    depth = 0
    prev = None
    prevprev = None
    toks = toks + [";"]
    k = 0
    while k < len(toks):
        t = toks[k]
        if t == "<" and prev and re.match(r"[A-Za-z_]\w*$", prev) and prev != "operator":
            k = skip_angles(toks, k)
            prevprev, prev = prev, ">"
            continue
        if depth == 0 and t in ("(", "=", "{", "[", ";", ","):
            if prev and re.match(r"[A-Za-z_]\w*$", prev) and prev not in KEYWORDS and prevprev != "::":
                kind = "function" if t == "(" else "variable"
                if prevprev == "operator" or prev == "operator":
                    pass
                elif not names or names[-1][0] != prev:
                    names.append((prev, kind))
            if t == "(" and names and names[-1][1] == "function":
                return names
            if t in ("=", "{", "("):
                # skip the initialiser up to the next top-level ','
                d = 0
                k += 1
                while k < len(toks):
                    if toks[k] in ("(", "{", "["):
                        d += 1
                    elif toks[k] in (")", "}", "]"):
                        d -= 1
                        if d < 0:
                            d = 0
                    elif toks[k] == "," and d == 0 and t != "(":
                        break
                    k += 1
                prevprev, prev = None, ","
                k += 1
                continue
        if t in ("(", "[", "{"):
            depth += 1
        elif t in (")", "]", "}"):
            depth -= 1
        prevprev, prev = prev, t
        k += 1
    return names


def head_before(stmt, name):
    """The tokens of a declaration before its name."""
    return set(stmt[:stmt.index(name)]) if name in stmt else set()


class FileScan:
    def __init__(self, path):
        self.path = path
        with open(path, encoding="utf-8", errors="replace") as f:
            code, self.directives = strip(f.read())
        self.toks = TOKEN.findall(code)
        self.identifiers = {t for t in self.toks if re.match(r"[A-Za-z_]\w*$", t)}
        self.local = []    # (name, kind) with internal linkage or a file-wide effect
        self.exported = set()  # namespace-scope names (for headers)
        self.includes = [m.group(1) for d in self.directives
                         for m in [re.match(r'#\s*include\s*"([^"]+)"', d)] if m]
        self.macros_left = []
        defined = []
        guard = None
        for d in self.directives:
            m = re.match(r"#\s*define\s+([A-Za-z_]\w*)", d)
            if m and m.group(1) != guard:
                defined.append(m.group(1))
            m = re.match(r"#\s*ifndef\s+([A-Za-z_]\w*)", d)
            guard = m.group(1) if m else None
            m = re.match(r"#\s*undef\s+([A-Za-z_]\w*)", d)
            if m and m.group(1) in defined:
                defined.remove(m.group(1))
        self.macros = [m.group(1) for d in self.directives
                       for m in [re.match(r"#\s*define\s+([A-Za-z_]\w*)", d)] if m]
        self.macros_left = defined
        self.scan()

    def scan(self):
        toks = self.toks
        stack = []  # 'ns', 'anon', 'type', 'enum', 'block'
        stmt = []
        i = 0
        while i < len(toks):
            t = toks[i]
            at_ns = all(s in ("ns", "anon") for s in stack)
            if not at_ns:
                # inside a class, an enum or a body: only track the braces (and enumerators
                # of an unscoped enum at namespace scope)
                if t == "{":
                    stack.append("block")
                elif t == "}":
                    stack.pop()
                i += 1
                continue
            if t == ";":
                self.record(stmt, stack)
                stmt = []
            elif t == "{":
                kind = self.scope_kind(stmt)
                if kind in ("ns", "anon"):
                    stack.append(kind)
                    stmt = []
                elif kind == "extern":
                    stack.append("ns")
                    stmt = []
                else:
                    self.record(stmt, stack, body=True)
                    if kind == "enum":
                        j, names = self.enumerators(i)
                        for name in names:
                            self.add(name, "enumerator", stack, force=True)
                        i = j
                        stmt = ["__after_body__"] if kind in ("type", "enum") else []
                        continue
                    # skip the body
                    depth = 0
                    while i < len(toks):
                        if toks[i] == "{":
                            depth += 1
                        elif toks[i] == "}":
                            depth -= 1
                            if depth == 0:
                                break
                        i += 1
                    # a type's body is followed by declarators or ';', a function's by nothing
                    stmt = ["__after_body__"] if kind == "type" else []
            elif t == "}":
                if stack:
                    stack.pop()
                stmt = []
            else:
                if stmt == ["__after_body__"]:
                    stmt = []  # `} name;` after a struct body: rare at namespace scope
                    if t != ";":
                        pass
                else:
                    stmt.append(t)
            i += 1

    def scope_kind(self, stmt):
        s = [t for t in stmt if t not in ("inline",)]
        if s[:1] == ["namespace"]:
            return "anon" if len(s) == 1 else "ns"
        if s[:1] == ["extern"] and len(s) == 2 and s[1] == '""':
            return "extern"
        toks = s
        while toks and toks[0] == "template":
            toks = toks[skip_angles(toks, 1):] if len(toks) > 1 and toks[1] == "<" else toks[1:]
        for t in toks:
            if t in ("(", "="):
                break
            if t == "enum":
                return "enum" if "class" not in toks and "struct" not in toks else "type"
            if t in ("class", "struct", "union"):
                return "type"
        return "body"

    def enumerators(self, i):
        """toks[i] is an unscoped enum's '{': (index after '}', enumerator names)."""
        toks = self.toks
        names = []
        depth = 0
        expect = True
        while i < len(toks):
            t = toks[i]
            if t in ("{", "(", "["):
                depth += 1
            elif t in ("}", ")", "]"):
                depth -= 1
                if depth == 0:
                    return i + 1, names
            elif depth == 1 and t == ",":
                expect = True
            elif depth == 1 and expect and re.match(r"[A-Za-z_]\w*$", t):
                names.append(t)
                expect = False
            i += 1
        return i, names

    def record(self, stmt, stack, body=False):
        if not stmt or stmt == ["__after_body__"]:
            return
        for name, kind in declared_names(stmt):
            self.add(name, kind, stack, stmt=stmt, body=body)

    def add(self, name, kind, stack, stmt=(), force=False, body=False):
        self.exported.add(name)
        anon = "anon" in stack
        head = set(stmt[:8]) if stmt else set()
        local = force and anon
        if anon or kind in ("alias", "directive") or kind.startswith(("using", "alias")):
            local = True
        elif "static" in head:
            local = True
        elif kind in ("variable", "function") and ("constexpr" in head or "const" in head) \
                and "inline" not in head and "extern" not in head \
                and (kind == "variable" or (not body and head_before(stmt, name) & {"const", "constexpr"})):
            # `const QColor kInk(0xFF000000);` is a variable too
            local = True
        if local:
            self.local.append((name, kind))


def project_header(root, inc, cache):
    path = os.path.join(root, inc)
    if not os.path.isfile(path):
        alt = os.path.join(root, "app", inc)
        if not os.path.isfile(alt):
            return None
        path = alt
    if path not in cache:
        cache[path] = FileScan(path)
    return cache[path]


def header_names(root, scan, cache, seen=None):
    """Namespace-scope names of the project headers a file includes, directly or not."""
    if seen is None:
        seen = set()
    names = {}
    for inc in scan.includes:
        if not inc.endswith(".h"):
            continue
        h = project_header(root, inc, cache)
        if h is None or h.path in seen:
            continue
        seen.add(h.path)
        for n in h.exported:
            names.setdefault(n, h.path)
        for n, p in header_names(root, h, cache, seen).items():
            names.setdefault(n, p)
    return names


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("folders", nargs="+")
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap.add_argument("--strict", action="store_true")
    ap.add_argument("--skip", default="", help="comma-separated report kinds to leave out")
    ap.add_argument("--used", action="store_true", help="also report the names other files use (noisy)")
    ap.add_argument("--notes", action="store_true", help="also list the `using namespace` lines at file scope")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    skip = set(filter(None, args.skip.split(",")))
    if not args.used:
        skip.add("used")
    groups = defaultdict(list)
    for top in args.folders:
        for dirpath, _, files in os.walk(top):
            for f in sorted(files):
                if f.endswith(".cpp"):
                    groups[os.path.normpath(dirpath)].append(os.path.join(dirpath, f))
    cache = {}
    found = 0
    for folder in sorted(groups):
        scans = [FileScan(p) for p in sorted(groups[folder])]
        lines = []
        notes = []
        by_name = defaultdict(list)
        for s in scans:
            for name, kind in s.local:
                if kind != "directive":
                    by_name[name].append((s, kind))
        if "repeated" not in skip:
            for name in sorted(by_name):
                files = sorted({os.path.basename(s.path) + ":" + k.split(" ")[0] for s, k in by_name[name]})
                kinds = {k for _, k in by_name[name]}
                if len(kinds) == 1 and next(iter(kinds)).startswith(("using ", "alias ")):
                    continue
                if len({s.path for s, _ in by_name[name]}) > 1:
                    lines.append(f"  repeated  {name}: {', '.join(files)}")
        if "used" not in skip:
            for name in sorted(by_name):
                owners = {s.path for s, _ in by_name[name]}
                users = [os.path.basename(s.path) for s in scans
                         if s.path not in owners and name in s.identifiers]
                if users:
                    lines.append(f"  used      {name} ({', '.join(sorted({os.path.basename(p) for p in owners}))}) "
                                 f"named in {', '.join(users)}")
        if "header" not in skip:
            included = {s.path: header_names(root, s, cache) for s in scans}
            for s in scans:
                # A function of ours that a project header, included by another file of the
                # folder, also declares: in a batch the two overload.
                own = included[s.path]
                for name in sorted({n for n, k in s.local if k == "function"}):
                    if name in own:
                        continue
                    by = sorted(os.path.basename(o.path) for o in scans
                                if o is not s and name in included[o.path])
                    if by:
                        header = next(included[o.path][name] for o in scans
                                      if os.path.basename(o.path) == by[0])
                        lines.append(f"  header    {name} ({os.path.basename(s.path)}) declared in "
                                     f"{os.path.relpath(header, root)}, included by {by[0]}"
                                     + (f" and {len(by) - 1} more" if len(by) > 1 else ""))
        for s in scans:
            if "macro" not in skip:
                for m in s.macros_left:
                    lines.append(f"  macro     {m} ({os.path.basename(s.path)}) has no #undef")
            if "directive" not in skip:
                notes += [f"  note      using {name} ({os.path.basename(s.path)}) reaches the files after it"
                          for name, kind in s.local if kind == "directive"]
        lines = sorted(set(lines), key=lines.index)
        found += len(lines)
        if lines or (notes and args.notes):
            print(os.path.relpath(folder, root) if folder.startswith(root) else folder)
            print("\n".join(lines + (notes if args.notes else [])))
    return 1 if (args.strict and found) else 0


if __name__ == "__main__":
    sys.exit(main())
