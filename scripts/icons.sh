#!/usr/bin/env bash
# Draws the game's icon, a level's board in the game's own rendering
# (`tilepath shot`), once for every size asked for. Without a display it
# draws off-screen.
#   scripts/icons.sh [--binary PATH] [--name PATTERN] FOLDER SIZE...
# Each picture is FOLDER/PATTERN with {size} replaced by the size; the default
# pattern, {size}x{size}/apps/tilepath.png, is the hicolor icon theme's layout
# (data/icons holds those the install ships: scripts/icons.sh data/icons 16 24
# 32 48 64 128 256 512). A web manifest's icons: --name icon-{size}.png.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

binary=$root/build/release/tilepath
pattern='{size}x{size}/apps/tilepath.png'
while [[ $# -gt 0 && $1 == --* ]]; do
  case $1 in
    --binary) binary=$2; shift 2 ;;
    --name) pattern=$2; shift 2 ;;
    *) echo "scripts/icons.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
if [[ $# -lt 2 ]]; then
  echo "usage: scripts/icons.sh [--binary PATH] [--name PATTERN] FOLDER SIZE..." >&2
  exit 2
fi
folder=$1
shift
if [[ ! -x $binary ]]; then
  echo "scripts/icons.sh: no game binary at $binary (build it with ./run --help, or give --binary)" >&2
  exit 2
fi

for size in "$@"; do
  if ! [[ $size =~ ^[0-9]+$ ]] || ((size < 16 || size > 1024)); then
    echo "scripts/icons.sh: a size is a whole number of pixels from 16 to 1024, not '$size'" >&2
    exit 2
  fi
  out=$folder/${pattern//\{size\}/$size}
  mkdir -p "$(dirname "$out")"
  # A Meadow level: a green board with a road across it.
  "$binary" shot --world 0 --level 3 --board-only --size "${size}x${size}" --frames 3 "$out"
done
