#!/usr/bin/env bash
# Time from the exec to the first drawn menu frame on the screen (the
# return of the first SDL_GL_SwapWindow), under a virtual display with
# Mesa's software renderer. Several binaries are run in turn, round after
# round, so that a change in the machine's load falls on all of them alike.
#   bench/startup.sh [-n ROUNDS] [-s WxH] [--steps] [--floor] [BINARY...]
# BINARY defaults to build/release/tilepath (./run --version builds it).
# Prints each round's figures, then per binary the median, the lowest and
# the highest, with the load average before and after. --steps also prints
# each run's milestones (libraries loaded, SDL_Init, the window, the
# context, the first swap) and the game's own timeline (TILEPATH_TIMELINE=1,
# its times from the program's start, a few ms after the exec). --floor
# runs, as one more binary, an SDL program that opens the game's kind of
# window and only clears it: the floor that any SDL game's start stands on
# here (the machine's speed varies from day to day; the floor shows by how
# much).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

rounds=15
size=1080x1920
steps=0
floor=0
binaries=()
while [[ $# -gt 0 ]]; do
  case $1 in
    -n) rounds=$2; shift 2 ;;
    -s) size=$2; shift 2 ;;
    --steps) steps=1; shift ;;
    --floor) floor=1; shift ;;
    -h | --help) sed -n '2,17s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) binaries+=("$1"); shift ;;
  esac
done
[[ ${#binaries[@]} -gt 0 ]] || binaries=("$root/build/release/tilepath")
for binary in "${binaries[@]}"; do
  [[ -x $binary ]] || { echo "startup.sh: no program $binary" >&2; exit 2; }
done

source "$root/bench/display.sh"
work=$(mktemp -d)
cleanup() {
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -Wall -Wextra -Werror -o "$work/launch" "$root/bench/startup/launch.c"
cc -O2 -Wall -Wextra -Werror -shared -fPIC -o "$work/first_swap.so" "$root/bench/startup/first_swap.c" -ldl
if [[ $floor == 1 ]]; then
  # shellcheck disable=SC2046 # pkg-config's words are separate arguments
  cc -O2 -Wall -Wextra -Werror -o "$work/floor" "$root/bench/startup/floor.c" $(pkg-config --cflags --libs sdl2)
  binaries+=("$work/floor")
fi

# One display for every run, big enough for the window.
start_display startup.sh "$size" "$work"

# A player's data folder of its own, made by a first run of each binary
# (which is not counted): every counted run finds its folder as a second
# start would.
run_once() {  # binary index, output file
  local data=$work/data-$1
  mkdir -p "$data"
  TILEPATH_STARTUP_OUT=$2 TILEPATH_STARTUP_STEPS=$steps TILEPATH_TIMELINE=$steps LD_PRELOAD="$work/first_swap.so" \
    "$work/launch" "${binaries[$1]}" --frames 1 --size "$size" --data-dir "$data" >/dev/null 2>"$work/stderr" || true
  if [[ $steps == 1 ]]; then grep '^timeline' "$work/stderr" >>"$2" || true; fi
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in "${!binaries[@]}"; do run_once "$i" "$work/warm"; done
for round in $(seq "$rounds"); do
  line="round $round:"
  for i in "${!binaries[@]}"; do
    out=$work/run
    rm -f "$out"
    run_once "$i" "$out"
    ms=$(awk '$1 == "first" && $2 == "swap" && NF == 4 { print $3 }' "$out" 2>/dev/null || true)
    [[ -n $ms ]] || ms=failed
    echo "$ms" >>"$work/times-$i"
    line+=" $ms"
    if [[ $steps == 1 && -s $out ]]; then sed 's/^/    /' "$out"; fi
  done
  echo "$line ms"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in "${!binaries[@]}"; do
  name=${binaries[$i]}
  [[ $name == "$work/floor" ]] && name="floor (an SDL window, cleared)"
  sort -g "$work/times-$i" | grep -v failed | awk -v name="$name" '
    { t[NR] = $1 }
    END {
      if (NR == 0) { printf "%s: no run drew a frame\n", name; exit }
      m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "%s: median %.1f ms (%.1f to %.1f, %d runs)\n", name, m, t[1], t[NR], NR
    }'
done
