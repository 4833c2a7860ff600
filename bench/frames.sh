#!/usr/bin/env bash
# Frame times of the game on 2 cores with Mesa's software renderer, under a
# virtual display: by default the attract mode at 1080x1920 for 600 frames.
# Several binaries are run in turn, round after round, so that a change in
# the machine's load falls on all of them alike: run a floor beside the
# binary measured (the same game built without what is measured, or the
# previous commit's binary).
#   bench/frames.sh [-n ROUNDS] [-s WxH] [-c CPUS] [BINARY...] [-- GAME_ARGS...]
# BINARY defaults to build/test/tilepath; GAME_ARGS to --demo --frames 600
# (a level at rest: --level-scene 61 --frames 600). Prints each run's busy
# times (the part of a frame spent working, not waiting for the next one to
# be due: median and 95th percentile, over every frame and over the frames
# drawn), then per binary the median of each over the rounds, with the load
# average before and after.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

rounds=5
size=1080x1920
cpus=0,1
binaries=()
game=(--demo --frames 600)
while [[ $# -gt 0 ]]; do
  case $1 in
    -n) rounds=$2; shift 2 ;;
    -s) size=$2; shift 2 ;;
    -c) cpus=$2; shift 2 ;;
    -h | --help) sed -n '2,14s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    --) shift; game=("$@"); break ;;
    *) binaries+=("$1"); shift ;;
  esac
done
[[ ${#binaries[@]} -gt 0 ]] || binaries=("$root/build/test/tilepath")
for binary in "${binaries[@]}"; do
  [[ -x $binary ]] || { echo "frames.sh: no program $binary" >&2; exit 2; }
done

source "$root/bench/display.sh"
work=$(mktemp -d)
cleanup() {
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT

start_display frames.sh "$size" "$work"

# "busy: median 12.00 ms, 95th percentile 15.00 ms, ..." -> "12.00 15.00"
figures() {  # label, report
  sed -n "s/.*; $1: median \([0-9.]*\) ms, 95th percentile \([0-9.]*\) ms.*/\1 \2/p" <<<"$2"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "columns: busy median, busy 95th, busy when drawn median, busy when drawn 95th (ms), frames drawn"
for round in $(seq "$rounds"); do
  for i in "${!binaries[@]}"; do
    mkdir -p "$work/data-$i"
    report=$(taskset -c "$cpus" "${binaries[$i]}" --size "$size" --frame-report --data-dir "$work/data-$i" \
      "${game[@]}" 2>/dev/null) || { echo "frames.sh: ${binaries[$i]} failed" >&2; exit 1; }
    busy=$(figures busy "$report")
    drawn=$(figures "busy when drawn" "$report")
    count=$(sed -n 's/^frames drawn: \([0-9]*\).*/\1/p' <<<"$report")
    [[ -n $busy && -n $drawn ]] || { echo "frames.sh: no frame report from ${binaries[$i]}" >&2; exit 1; }
    echo "round $round: $busy $drawn $count  ${binaries[$i]}"
    echo "$busy $drawn $count" >>"$work/runs-$i"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "medians over $rounds rounds (ms): busy median, busy 95th, drawn median, drawn 95th; frames drawn"
for i in "${!binaries[@]}"; do
  medians=""
  for column in 1 2 3 4 5; do
    medians+=" $(cut -d' ' -f"$column" "$work/runs-$i" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')"
  done
  echo "$medians  ${binaries[$i]}"
done
