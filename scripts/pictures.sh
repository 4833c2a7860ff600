#!/usr/bin/env bash
# Remakes the README's pictures in docs/pictures: the world menu, a level of
# each world and a solved level at 1080x1920 (a phone held upright), and a
# level held sideways at 1920x1080. Builds the game first (build/release) and
# draws under xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/deps.sh" xvfb xauth
source "$root/scripts/build.sh"
build_tree "$root/build/release" Release -- tilepath
game=$root/build/release/tilepath
out=$root/docs/pictures
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

draw() { xvfb-run -a -s "-screen 0 2000x2000x24" "$@" 2>/dev/null; }

# One level of each world, in its own look.
names=(meadow windmills quarry marsh ruins harbour)
for world in 0 1 2 3 4 5; do
  draw "$game" shot --world "$world" --level 12 --size 1080x1920 "$out/world-$world-${names[$world]}.png"
done
draw "$game" shot --world 4 --level 10 --size 1920x1080 "$out/level-landscape.png"

# The menu of a first run, and the first level of a world solved, with its
# end menu counting the points in.
draw "$game" --size 1080x1920 --fixed-step --frames 4 --data-dir "$scratch/menu" --screenshot "$out/menu.png"
moves=$("$game" solve --world 0 --level 3 | head -n 1)
draw "$game" --size 1080x1920 --fixed-step --level-scene 3 --moves "$moves" --frames 400 \
  --screenshot "$out/level-solved.png"
echo "pictures: $(ls "$out" | tr '\n' ' ')"
