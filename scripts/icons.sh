#!/usr/bin/env bash
# Draws the game's icon at the sizes asked for, with the game's own renderer:
# a level's board in its world's look (`tilepath shot --board-only`), square,
# one PNG per size. The web app's icons and the desktop's are made with it:
#   scripts/icons.sh OUT_DIR SIZE... [--binary TILEPATH] [--name PATTERN]
#   scripts/icons.sh web/icons 192 512
#   scripts/icons.sh data/icons 16 24 32 48 64 128 256 512 --name '{size}x{size}/apps/tilepath.png'
# Each picture is OUT_DIR/PATTERN with {size} replaced by the size (default
# icon-{size}.png; a PATTERN without {size} is a prefix: PATTERN-SIZE.png).
# The desktop program is built (build/release) unless --binary names one;
# without a display the drawing runs under xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The icon's picture: a level whose roads make a clear shape at any size.
world=0
level=1
biome=0

usage() {
  sed -n '2,11s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
}

out=
sizes=()
binary=
pattern='icon-{size}.png'
while [[ $# -gt 0 ]]; do
  case $1 in
    --binary | --name)
      if [[ $# -lt 2 || -z $2 ]]; then
        echo "icons: $1 needs a value (see --help)" >&2
        exit 2
      fi
      if [[ $1 == --binary ]]; then binary=$2; else pattern=$2; fi
      shift 2
      ;;
    -h | --help)
      usage
      exit 0
      ;;
    -*)
      echo "icons: unknown option $1 (see --help)" >&2
      exit 2
      ;;
    *)
      if [[ -z $out ]]; then
        out=$1
      elif [[ $1 =~ ^[0-9]+$ ]] && ((10#$1 >= 16 && 10#$1 <= 4096)); then
        sizes+=("$((10#$1))")
      else
        echo "icons: a size is a whole number of pixels from 16 to 4096, not \"$1\"" >&2
        exit 2
      fi
      shift
      ;;
  esac
done
if [[ -z $out || ${#sizes[@]} -eq 0 ]]; then
  echo "icons: an output folder and at least one size are needed (see --help)" >&2
  exit 2
fi

if [[ -z $binary ]]; then
  "$root/scripts/deps.sh"
  source "$root/scripts/build.sh"
  build_tree "$root/build/release" Release -- tilepath
  binary=$root/build/release/tilepath
fi
if [[ ! -x $binary ]]; then
  echo "icons: no program at $binary" >&2
  exit 2
fi
mkdir -p "$out"

display=()
if [[ -z ${DISPLAY:-} && -z ${SDL_VIDEODRIVER:-} ]]; then
  "$root/scripts/deps.sh" xvfb xauth
  display=(xvfb-run -a -s "-screen 0 1024x1024x24")
fi
for size in "${sizes[@]}"; do
  name=${pattern//\{size\}/$size}
  [[ $pattern == *"{size}"* ]] || name=$pattern-$size.png
  file=$out/$name
  mkdir -p "$(dirname "$file")"
  "${display[@]}" "$binary" shot --world "$world" --level "$level" --biome "$biome" \
    --size "${size}x${size}" --board-only "$file.part.png" >/dev/null
  chmod 644 "$file.part.png"
  mv "$file.part.png" "$file"
  echo "$file"
done
