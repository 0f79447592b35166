#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that no two folders of the program include each other, directly or round a longer loop.
# The one loop the design wants is left out: the window's command handlers, spread over the
# subsystem folders, include the window (app/Lexmora.h), which includes those subsystems.
# Prints the folder graph; fails naming a loop if there is one.
set -eu
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | grep -Ev '^(tests|bench|fuzz)/' | python3 -c '
import os, re, sys
edges = {}
for path in sys.stdin.read().split():
    folder = os.path.dirname(path)
    for header in re.findall(r"^#include \"([a-z/]+)/[A-Za-z]+\.h\"", open(path).read(), re.M):
        if header != folder and not (header == "app" and folder != "app"
                                     and "#include \"app/Lexmora.h\"" in open(path).read()):
            edges.setdefault(folder, set()).add(header)
for folder in sorted(edges):
    print(folder, "->", *sorted(edges[folder]))
state = {}
def visit(node, trail):
    state[node] = "open"
    trail = trail + [node]
    for nxt in sorted(edges.get(node, ())):
        if state.get(nxt) == "open":
            sys.exit("include loop: " + " -> ".join(trail[trail.index(nxt):] + [nxt]))
        if nxt not in state:
            visit(nxt, trail)
    state[node] = "done"
for node in sorted(edges):
    if node not in state:
        visit(node, [])
print("no include loop between folders")
'
