#!/usr/bin/env bash
# cmake/CheckIncludeOrder.cmake: a folder includes only itself and the folders
# before it; the engine nothing of the game; the program anything.
set -uo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
order="engine;format;board;level;app"

check() {  # check FILE TEXT: a tree of one file besides a fixed good tree
  rm -rf "$tmp/src"
  mkdir -p "$tmp/src/engine" "$tmp/src/format" "$tmp/src/board" "$tmp/src/level" "$tmp/src/app"
  printf '#include "engine/log.hpp"\n#include <vector>\n#include "stb_image.h"\n' >"$tmp/src/format/road.hpp"
  printf '#include "format/road.hpp"\n#include "board/block.hpp"\n' >"$tmp/src/board/map.cpp"
  printf '#include "level/end_menu.hpp"\n#include "engine/log.hpp"\n' >"$tmp/src/app/main.cpp"
  if [[ $# -gt 0 ]]; then mkdir -p "$(dirname "$tmp/src/$1")" && printf '%s\n' "$2" >"$tmp/src/$1"; fi
  cmake -DSOURCE_DIR="$tmp" -DORDER="$order" -DSTAMP="$tmp/stamp" -P "$script" 2>&1
}

out=$(check) || fail "a tree in order was refused: $out"
for planted in 'engine/log.cpp:#include "board/map.hpp"' 'board/block.hpp:#include "level/level_scene.hpp"' \
  'format/level_file.cpp:  #  include "app/cli.hpp"' 'extra/thing.cpp:#include "engine/log.hpp"'; do
  file=${planted%%:*} text=${planted#*:}
  out=$(check "$file" "$text")
  rc=$?
  [[ $rc -ne 0 ]] || fail "$file with '$text' passed"
  [[ $out == *"src/$file"* ]] || fail "the message does not name src/$file: $out"
done
echo ok
