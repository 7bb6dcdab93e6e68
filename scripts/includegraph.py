#!/usr/bin/env python3
"""Folder-level include graph of the game's source tree.

Reads every .h/.cpp under the source folders, takes each `#include "folder/..."` whose first
path component is one of the tree's folders, and prints:
  - the folder pairs A -> B with the number of include lines,
  - the strongly connected components (cycles) of the folder graph,
  - with --order, every include that goes against the order, file by file.

Usage:
  includegraph.py [--root DIR] [--order ORDER] [--check] [--plan FILE]
                  [--files A:B ...|all|cycle] [--with-tests] [--pairs-only] [--test-links]

ORDER lists levels bottom to top separated by '<'; folders on one level are separated by ','
and may not include each other.  Example:
  base<engine,hosted<core<uikit<services<match<cloud<online<friends<profile<crosspromotion<
  match_screens<minigame2048<menus<boot<app
A folder of the tree that is missing from ORDER is reported (and fails --check).

--plan FILE simulates the planned moves before the analysis; one directive per line:
  move OLD NEW          a file moves (OLD/NEW relative to the root); includes of it follow
  drop FILE HEADER      FILE stops including HEADER (the call goes through an interface/bus)
  drop * HEADER         nobody includes HEADER any more (the header is removed or emptied)
  add FILE HEADER       FILE gains an include (for instance of a new interface header)
  retarget SCOPE OLD NEW  includes of OLD become NEW in SCOPE: one file, a folder ending in
                        '/', or '*' (a header that stays as a forwarding header elsewhere)
Lines starting with '#' are comments.  A plan line naming a file that does not exist (after
the moves before it) is reported, so the plan stays in step with the tree.

--check exits with status 1 when an include goes against the order (or, without --order,
when the folder graph has a cycle).

--allow FOLDER:HEADER tolerates the includes of HEADER from FOLDER that go against the order
(listed as allowed, not failing --check); an allowance that no include uses any more is a
problem, so it goes as soon as the include does.
"""
import argparse
import collections
import os
import re
import sys

GAME = ["core", "uikit", "services", "match", "cloud", "online", "friends", "profile",
        "crosspromotion", "match_screens", "minigame2048", "menus", "boot"]
OTHER = ["base", "engine", "hosted", "app"]
TESTS = ["tests", "bench", "fuzz"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
EXTS = (".h", ".hpp", ".cpp", ".cc", ".inl")


def scan(root, folders):
    """Returns {file: [included path, ...]} for every source file under the folders."""
    files = {}
    for top in folders:
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = [d for d in dirnames if d != "build"]
            for name in filenames:
                if not name.endswith(EXTS):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                files[rel] = INCLUDE.findall(text)
    return files


def top_of(path):
    return path.split("/", 1)[0]


def apply_plan(files, plan_path, problems, scanned):
    """Applies move/drop/add directives to the scanned tree (in memory). Directives about a
    folder that was not scanned (the tests, without --with-tests) are skipped."""
    renames = {}
    with open(plan_path, encoding="utf-8") as f:
        lines = f.readlines()
    for number, raw in enumerate(lines, 1):
        line = raw.split("#", 1)[0].strip() if not raw.lstrip().startswith("#") else ""
        if not line:
            continue
        parts = line.split()
        where = f"{plan_path}:{number}"
        if (len(parts) >= 2 and top_of(parts[1]) in TESTS and top_of(parts[1]) not in scanned):
            continue
        if parts[0] == "move" and len(parts) == 3:
            old, new = parts[1], parts[2]
            if old not in files:
                problems.append(f"{where}: move of a file not in the tree: {old}")
                continue
            files[new] = files.pop(old)
            renames[old] = new
            for inc in files.values():
                for i, h in enumerate(inc):
                    if h == old:
                        inc[i] = new
        elif parts[0] == "drop" and len(parts) == 3:
            who, header = parts[1], renames.get(parts[2], parts[2])
            targets = list(files) if who == "*" else [renames.get(who, who)]
            hit = False
            for t in targets:
                if t not in files:
                    problems.append(f"{where}: drop in a file not in the tree: {t}")
                    continue
                before = len(files[t])
                files[t] = [h for h in files[t] if h != header]
                hit = hit or len(files[t]) != before
            if not hit:
                problems.append(f"{where}: nothing includes {header} there any more")
        elif parts[0] == "retarget" and len(parts) == 4:
            scope, old_h, new_h = parts[1], renames.get(parts[2], parts[2]), parts[3]
            hit = False
            for path, inc in files.items():
                if scope != "*" and path != scope and not (scope.endswith("/") and
                                                           path.startswith(scope)):
                    continue
                for i, h in enumerate(inc):
                    if h == old_h:
                        inc[i] = new_h
                        hit = True
            if not hit:
                problems.append(f"{where}: nothing in {scope} includes {old_h}")
        elif parts[0] == "add" and len(parts) == 3:
            who = renames.get(parts[1], parts[1])
            files.setdefault(who, []).append(parts[2])
        else:
            problems.append(f"{where}: cannot read: {raw.rstrip()}")


def edges(files, known):
    """{(A, B): [(file, header), ...]} for includes from folder A into folder B (A != B)."""
    result = collections.defaultdict(list)
    for path, incs in sorted(files.items()):
        a = top_of(path)
        for h in incs:
            b = top_of(h)
            if "/" not in h or b not in known or a == b:
                continue
            result[(a, b)].append((path, h))
    return result


def sccs(nodes, adj):
    """Tarjan's strongly connected components."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(adj.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            out.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return out


def parse_order(text):
    level = {}
    for i, group in enumerate(text.replace(" ", "").split("<")):
        for name in group.split(","):
            if name:
                level[name] = i
    return level


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--root", default=".", help="source root (default: current folder)")
    ap.add_argument("--order", help="allowed order, bottom to top (see above)")
    ap.add_argument("--check", action="store_true", help="exit 1 on any include against the order")
    ap.add_argument("--allow", nargs="*", default=[], metavar="FOLDER:HEADER",
                    help="includes of HEADER from FOLDER that may go against the order")
    ap.add_argument("--plan", help="simulate planned moves/drops first")
    ap.add_argument("--with-tests", action="store_true", help="also scan tests/, bench/, fuzz/")
    ap.add_argument("--files", nargs="*", default=None, metavar="A:B",
                    help="print the file-level includes of these pairs ('all': every pair,\n"
                         "'cycle': every pair inside a cycle)")
    ap.add_argument("--pairs-only", action="store_true", help="print only the pair table")
    ap.add_argument("--test-links", action="store_true",
                    help="with --order: for each test file, the highest folder it includes\n"
                         "(the library its test program must link); scans tests/, bench/, fuzz/")
    args = ap.parse_args()

    root = os.path.abspath(args.root)
    present = [d for d in sorted(os.listdir(root)) if os.path.isdir(os.path.join(root, d))
               and not d.startswith(".") and d not in ("build", "data", "cmake", "scripts")]
    if args.test_links:
        args.with_tests = True
    scanned = [d for d in present if d not in TESTS or args.with_tests]
    files = scan(root, scanned)
    problems = []
    if args.plan:
        apply_plan(files, args.plan, problems, set(scanned))
    # An include that climbs out of its folder ("../x/File.h") would get past the per-library
    # include roots; only the tests use them (for their own fixtures).
    for path, incs in sorted(files.items()):
        if top_of(path) in TESTS:
            continue
        for h in incs:
            if h.startswith("../") or "/../" in h:
                problems.append(f"{path}: relative include \"{h}\" (use \"folder/File.h\")")
    folders = sorted({top_of(p) for p in files})
    known = set(folders) | set(GAME) | set(OTHER)
    graph = edges(files, known)
    adj = collections.defaultdict(set)
    for a, b in graph:
        if a not in TESTS:
            adj[a].add(b)
    comps = [c for c in sccs([f for f in folders if f not in TESTS], adj) if len(c) > 1]
    in_cycle = {f: i for i, c in enumerate(comps) for f in c}
    level = parse_order(args.order) if args.order else None

    def against(a, b):
        if level is None or a in TESTS:
            return False
        if a not in level or b not in level:
            return True
        return level[b] >= level[a]

    allowed = set()
    for entry in args.allow:
        folder, sep, header = entry.partition(":")
        if not sep or not folder or not header:
            problems.append(f"allowance {entry!r} is not FOLDER:HEADER")
            continue
        allowed.add((folder, header))

    def refused(pair):
        """The include lines of a pair against the order that no allowance covers."""
        if not against(*pair):
            return []
        return [(f, h) for f, h in graph[pair] if (pair[0], h) not in allowed]

    print("# folder pairs: A -> B  (include lines, files in A)")
    for (a, b), items in sorted(graph.items()):
        mark = ""
        if refused((a, b)):
            mark = "  AGAINST ORDER"
        elif against(a, b):
            mark = "  against the order, allowed"
        elif level is None and a in in_cycle and in_cycle.get(b) == in_cycle[a]:
            mark = "  in cycle"
        print(f"{a:15} -> {b:15} {len(items):4}  {len({f for f, _ in items}):3}{mark}")
    if args.pairs_only:
        return 0
    print()
    print("# cycles (strongly connected folder sets)")
    if not comps:
        print("none")
    for c in comps:
        print(" <-> ".join(c))
    cyclic_pairs = sorted({(a, b) for (a, b) in graph if a in in_cycle and
                           in_cycle.get(b) == in_cycle[a] and (b, a) in graph})
    if cyclic_pairs:
        mutual = sorted({tuple(sorted(p)) for p in cyclic_pairs})
        print(f"{len(mutual)} folder pairs include each other directly:")
        for a, b in mutual:
            print(f"  {a} <-> {b}")

    bad = []
    if level is not None:
        missing = sorted(f for f in folders if f not in level and f not in TESTS)
        for m in missing:
            problems.append(f"folder {m} is not in the order")
        bad = [pair for pair in graph if refused(pair)]
        used = {(a, h) for pair in graph if against(*pair) for _, h in graph[pair]
                for a in [pair[0]]}
        for folder, header in sorted(allowed - used):
            problems.append(f"allowance {folder}:{header} is not used by any include")
    shown = set()
    if args.files is not None:
        if args.files == ["all"] or args.files == []:
            shown = set(graph)
        elif args.files == ["cycle"]:
            shown = {(a, b) for (a, b) in graph if a in in_cycle and in_cycle.get(b) == in_cycle[a]}
        else:
            shown = {tuple(x.split(":", 1)) for x in args.files}
    shown |= set(bad) | {pair for pair in graph if against(*pair)}
    if shown:
        print()
        print("# file-level includes" + (" against the order" if bad and not args.files else ""))
        for pair in sorted(shown):
            if pair not in graph:
                continue
            a, b = pair
            print(f"## {a} -> {b}")
            by_file = collections.defaultdict(list)
            for f, h in graph[pair]:
                by_file[f].append(h)
            for f in sorted(by_file):
                names = [h + (" (allowed)" if against(a, b) and (a, h) in allowed else "")
                         for h in sorted(set(by_file[f]))]
                print(f"  {f}: {', '.join(names)}")
    if args.test_links and level is not None:
        print()
        print("# test files: the highest folder each includes (what its program must link)")
        by_dir = collections.defaultdict(lambda: collections.defaultdict(list))

        def Resolve(path, header):
            """A test-local include ("Fixture.h", "../Tool.h", "tests/..."), or None."""
            if header.startswith("tests/"):
                return header if header in files else None
            if "/" in header and not header.startswith(".."):
                candidate = os.path.normpath(os.path.join(os.path.dirname(path), header))
                return candidate if candidate in files else None
            candidate = os.path.normpath(os.path.join(os.path.dirname(path), header))
            if candidate in files:
                return candidate
            for support in ("tests/support/" + header, "tests/" + header):
                if support in files:
                    return support
            return None

        def LocalClosure(path):
            seen, todo, out = {path}, [path], []
            while todo:
                current = todo.pop()
                for h in files.get(current, []):
                    local = Resolve(current, h)
                    if local and local not in seen:
                        seen.add(local)
                        todo.append(local)
                    elif not local:
                        out.append(h)
            return out
        for path, incs in sorted(files.items()):
            if top_of(path) not in TESTS:
                continue
            parts = path.split("/")
            group = "/".join(parts[:2]) if len(parts) > 2 else parts[0]
            tops = {top_of(h) for h in LocalClosure(path) if "/" in h and top_of(h) in level}
            best = max(tops, key=lambda t: level[t]) if tops else "-"
            by_dir[group][best].append(parts[-1])
        for group in sorted(by_dir):
            summary = ", ".join(f"{t}: {len(v)}" for t, v in
                                sorted(by_dir[group].items(),
                                       key=lambda kv: level.get(kv[0], -1)))
            print(f"{group:28} {summary}")
            if args.files is not None or len(by_dir[group]) > 1:
                for t, names in sorted(by_dir[group].items(), key=lambda kv: level.get(kv[0], -1)):
                    print(f"    {t}: {' '.join(sorted(names))}")
    if problems:
        print()
        print("# problems")
        for p in problems:
            print(p)
    if args.check:
        if level is not None and (bad or problems):
            print(f"\nFAIL: {sum(len(refused(p)) for p in bad)} include(s) against the order"
                  f" in {len(bad)} folder pair(s); {len(problems)} other problem(s)")
            return 1
        if level is None and comps:
            print("\nFAIL: the folder graph has a cycle")
            return 1
        print("\nOK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
