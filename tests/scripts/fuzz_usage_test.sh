#!/usr/bin/env bash
# scripts/fuzz.sh refuses a bad harness name or time with its usage line and
# status 2, before it installs or builds anything.
set -uo pipefail
fuzz=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
for args in "" "level" "bogus 10" "level 0" "level ten" "level -5" "play 10 extra"; do
  # shellcheck disable=SC2086
  out=$(bash "$fuzz" $args 2>&1)
  rc=$?
  [[ $rc -eq 2 ]] || fail "'$args': status $rc, not 2: $out"
  [[ $(printf '%s\n' "$out" | wc -l) -eq 1 && $out == "usage: scripts/fuzz.sh NAME SECONDS"* ]] ||
    fail "'$args': not one usage line: $out"
done
echo "ok"
