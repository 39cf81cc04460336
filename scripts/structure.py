#!/usr/bin/env python3
"""Counts the shape of the source tree: include edges that run back up,
files that include each other, the globals by kind (mutable extern, file
or function static, thread-local; const data apart), the files that hold
a name (--name) and the longest functions.
Usage: scripts/structure.py [--top N] [--name TEXT] [--list] [source folder, default src]"""
import argparse, os, re, subprocess, sys

# The layers from the bottom up; a folder includes only its own and lower ones.
LAYERS = {"board": 0, "eval": 1, "book": 1, "tablebase": 1, "search": 2, "frontend": 3, "xboard": 4, "uci": 4, "": 5}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
FUNC_START = re.compile(r'^[A-Za-z_][\w:<>,\s\*&]*\s[\*&]?([\w:~]+)\s*\([^;]*$')

def sources(root):
    for d, _, files in os.walk(root):
        for f in files:
            if f.endswith((".cpp", ".h")):
                p = os.path.join(d, f)
                yield os.path.relpath(p, root)

def folder(path):
    return os.path.dirname(path).split(os.sep)[0] if os.sep in path else ""

def includes(root):
    edges = {}
    for f in sources(root):
        text = open(os.path.join(root, f)).read()
        edges[f] = [i for i in INCLUDE.findall(text) if os.path.exists(os.path.join(root, i))]
    return edges

def cycles(edges):
    """Strongly connected components with more than one file (Tarjan)."""
    index, low, stack, on, out, n = {}, {}, [], set(), [], [0]
    sys.setrecursionlimit(10000)
    def visit(v):
        index[v] = low[v] = n[0]; n[0] += 1; stack.append(v); on.add(v)
        for w in edges.get(v, []):
            if w not in index:
                visit(w); low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop(); on.discard(w); comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))
    for v in edges:
        if v not in index:
            visit(v)
    return out

def longest_functions(root, top):
    found = []
    for f in sources(root):
        if not f.endswith(".cpp"):
            continue
        lines = open(os.path.join(root, f)).read().split("\n")
        name, start = None, 0
        for i, line in enumerate(lines):
            m = FUNC_START.match(line)
            if name is None and m and not line.startswith(("static const", "const ", "constexpr")):
                name, start = m.group(1), i
            elif name is not None and line.startswith("}"):
                found.append((i - start + 1, f + ":" + name))
                name = None
            elif name is not None and line.endswith(";") and not line.startswith(" ") and "{" not in lines[start]:
                name = None
    return sorted(found, reverse=True)[:top]

SYMBOL = re.compile(r"^[0-9a-f]+ (.{7}) (\S+)\s+[0-9a-f]+ (.*)$")

def data_symbols(library):
    """The objects the engine's code defines, by kind: extern (mutable,
    external linkage), static (mutable, file or function static),
    thread-local (either linkage) and const (read-only data of either
    linkage). Read from the object files' symbol tables, which a build
    without link-time optimisation (the debug build) keeps whole."""
    out = subprocess.run(["objdump", "-t", "-C", library], capture_output=True, text=True).stdout
    kinds = {"extern": set(), "static": set(), "thread-local": set(), "const": set()}
    for line in out.split("\n"):
        m = SYMBOL.match(line)
        if not m:
            continue
        flags, section, name = m.groups()
        name = name.replace(".hidden ", "")
        # Compiler-made objects: type information, vtables, the personality
        # reference, guard variables.
        if section.startswith((".data.rel.local.DW.ref", ".rodata._ZTS", ".data.rel.ro._ZTI",
                               ".data.rel.ro.local._ZTV")) or "guard variable" in name:
            continue
        if section.startswith((".tbss", ".tdata")):
            kinds["thread-local"].add(name)
        elif "O" not in flags:
            continue
        elif section.startswith((".rodata", ".data.rel.ro")):
            kinds["const"].add(name)
        elif section.startswith((".bss", ".data")):
            kinds["extern" if flags[0] in "gu" else "static"].add(name)
    return {k: sorted(v) for k, v in kinds.items()}

def files_naming(root, text):
    """The files of the source tree, the tests and the documents that hold text."""
    top = os.path.dirname(os.path.abspath(root))
    found = []
    for folder_name in (root, os.path.join(top, "tests"), os.path.join(top, "doc")):
        for d, _, files in os.walk(folder_name):
            if "corpus" in d:
                continue
            for f in files:
                p = os.path.join(d, f)
                try:
                    if text in open(p, errors="replace").read():
                        found.append(os.path.relpath(p, top))
                except OSError:
                    pass
    readme = os.path.join(top, "README.md")
    if os.path.exists(readme) and text in open(readme).read():
        found.append("README.md")
    return sorted(found)

def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("root", nargs="?", default="src")
    ap.add_argument("--top", type=int, default=8)
    ap.add_argument("--library", help="the engine's static library, built without link-time "
                    "optimisation, for its globals (default: build/debug/libquelmar_engine.a)")
    ap.add_argument("--name", action="append", default=[],
                    help="also count the files (source, tests, documents) that hold this text, "
                    "an option's name say; may be given more than once")
    ap.add_argument("--list", action="store_true", help="list the globals of each kind")
    a = ap.parse_args()
    edges = includes(a.root)
    n = sum(len(v) for v in edges.values())
    up = [(f, i) for f, v in edges.items() for i in v if LAYERS[folder(i)] > LAYERS[folder(f)]]
    front = {f: [i for i in v if folder(i) == "frontend"] for f, v in edges.items() if folder(f) == "frontend"}
    print(f"files: {len(edges)}, include edges: {n}")
    print(f"include edges running back up between folders: {len(up)}")
    for f, i in sorted(up):
        print(f"  {f} -> {i}")
    print(f"files in src/frontend: {len(front)}, include edges inside it: {sum(len(v) for v in front.values())}")
    file_groups = cycles(edges)
    print(f"groups of files that include each other: {len(file_groups)}")
    for g in file_groups:
        print("  " + " <-> ".join(g))
    # A header and its source are one module: a module that includes one
    # which includes it back, however far round, forms a group.
    modules = {}
    for f, v in edges.items():
        m = os.path.splitext(f)[0]
        modules.setdefault(m, set()).update(os.path.splitext(i)[0] for i in v if os.path.splitext(i)[0] != m)
    modules = {m: sorted(v) for m, v in modules.items()}
    groups = cycles(modules)
    inside = sum(1 for g in groups for m in g for t in modules[m] if t in g)
    print(f"groups of modules (header and source) that include each other: {len(groups)}, "
          f"with {inside} arrows among them")
    for g in groups:
        print("  " + " <-> ".join(g))
    lib = a.library or os.path.join(os.path.dirname(os.path.abspath(a.root)), "build/debug/libquelmar_engine.a")
    if os.path.exists(lib):
        kinds = data_symbols(lib)
        print(f"globals in {os.path.relpath(lib)}: mutable extern {len(kinds['extern'])}, "
              f"mutable file or function static {len(kinds['static'])}, "
              f"thread-local {len(kinds['thread-local'])}; const data {len(kinds['const'])}")
        if a.list:
            for kind, names in kinds.items():
                print(f"  {kind}: " + ", ".join(names))
    else:
        print(f"globals: no {os.path.relpath(lib)} (scripts/build.sh debug makes it)")
    for text in a.name:
        found = files_naming(a.root, text)
        print(f"files holding {text!r}: {len(found)}")
        for f in found:
            print(f"  {f}")
    print(f"longest functions (lines):")
    for length, name in longest_functions(a.root, a.top):
        print(f"  {length:4d} {name}")

main()
