#!/usr/bin/env python3
# No include cycle inside a folder: the files of a folder point down, so this
# check fails the build when the units of one folder include each other in a
# loop. A unit is a source file with its headers (mail/folderstore.cpp,
# mail/folderstore.h; an internal header name_p.h belongs to name's unit);
# an include of a file of another folder is the dependency rule's matter, not
# this one's. Where a lower file needs a higher one of its folder, it goes
# through an interface the lower file declares (docs/architecture.md).
#
# The platform folders stand for a class library whose classes know each
# other as the library's do; they are not checked.
#
# Run: python3 cmake/includecycles.py <tree>
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else '.'
folders = ['app', 'common', 'core', 'net', 'scene', 'html', 'browser', 'mail', 'news', 'ftp', 'telnet']
include = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def unit(path):
    stem = os.path.splitext(path)[0]
    return stem[:-2] if stem.endswith('_p') else stem


graph = {}
edges = {}
for folder in folders:
    top = os.path.join(root, folder)
    for dirpath, _, names in os.walk(top):
        for n in names:
            if not n.endswith(('.cpp', '.h')):
                continue
            rel = os.path.relpath(os.path.join(dirpath, n), root)
            with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
                text = f.read()
            here = os.path.dirname(rel)
            for m in include.finditer(text):
                target = m.group(1)
                if os.path.dirname(target) != here:
                    continue
                a, b = unit(rel), unit(target)
                if a != b:
                    graph.setdefault(a, set()).add(b)
                    edges.setdefault((a, b), []).append(f'{rel} -> {target}')

# Tarjan's strongly connected components, without recursion.
index, low, on_stack, stack, loops = {}, {}, set(), [], []
counter = 0
for start in sorted(graph):
    if start in index:
        continue
    work = [(start, iter(sorted(graph.get(start, ()))))]
    index[start] = low[start] = counter
    counter += 1
    stack.append(start)
    on_stack.add(start)
    while work:
        v, children = work[-1]
        w = next(children, None)
        if w is not None:
            if w not in index:
                index[w] = low[w] = counter
                counter += 1
                stack.append(w)
                on_stack.add(w)
                work.append((w, iter(sorted(graph.get(w, ())))))
            elif w in on_stack:
                low[v] = min(low[v], index[w])
            continue
        work.pop()
        if work:
            low[work[-1][0]] = min(low[work[-1][0]], low[v])
        if low[v] == index[v]:
            members = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                members.append(w)
                if w == v:
                    break
            if len(members) > 1:
                loops.append(sorted(members))

for members in sorted(loops):
    inside = set(members)
    ties = [e for a in members for b in sorted(graph[a] & inside) for e in edges[(a, b)]]
    print(f'{len(members)} units include each other in a loop: {", ".join(members)}\n  ' + '\n  '.join(ties),
          file=sys.stderr)
if loops:
    print('Include cycle check failed: a file includes only files below it in its folder; '
          'a lower file reaches a higher one through an interface it declares', file=sys.stderr)
    sys.exit(1)
