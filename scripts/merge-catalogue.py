#!/usr/bin/env python3
"""Writes content/catalogue.json from the worlds' own lists.

Each world keeps its list beside its levels, content/levels/wN/world.json:
{"name": ..., "scoreToUnlock": ..., "levels": [{"file", "pointsToUnlock",
"movesTo3", "movesTo2"}, ...]}. The catalogue is those lists in world order,
so that designers of different worlds never edit the same file. Run it after
changing a world, then `tilepath check`.
"""
import json
import pathlib
import sys

root = pathlib.Path(__file__).resolve().parent.parent / "content"
worlds = []
for n in range(100):
    path = root / "levels" / f"w{n}" / "world.json"
    if not path.exists():
        break
    try:
        worlds.append(json.loads(path.read_text()))
    except json.JSONDecodeError as error:
        sys.exit(f"{path}: {error}")
if not worlds:
    sys.exit("no content/levels/w0/world.json")
(root / "catalogue.json").write_text(json.dumps({"worlds": worlds}, indent=2) + "\n")
print(f"catalogue.json: {len(worlds)} worlds, {sum(len(w['levels']) for w in worlds)} levels")
