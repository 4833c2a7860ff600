#!/usr/bin/env bash
# Builds one libFuzzer harness (clang, AddressSanitizer and UBSan, in
# build/fuzz) and runs it for SECONDS on one core, starting from the seeds in
# fuzz/corpus/NAME. Prints the number of executions and every finding.
#   scripts/fuzz.sh NAME SECONDS     NAME: level, play, catalogue, save, prefs, code
# Inputs the fuzzer found interesting are kept in build/fuzz/corpus/NAME;
# findings (crash-*, timeout-*, oom-*, leak-*) in build/fuzz/findings/NAME.
# Each finding, once fixed, goes into tests/data/fuzz/NAME/, which the
# ordinary tests replay. Exit status: 0 no findings, 1 findings, 2 bad use.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
names=(level play catalogue save prefs code)

usage() {
  echo "usage: scripts/fuzz.sh NAME SECONDS   (NAME: ${names[*]})" >&2
  exit 2
}
[[ $# -eq 2 ]] || usage
name=$1
seconds=$2
[[ " ${names[*]} " == *" $name "* ]] || usage
[[ $seconds =~ ^[0-9]+$ && $seconds -ge 1 ]] || usage

# The fuzzing toolchain, beside the game's own packages.
fuzz_packages=(clang-14 libclang-rt-14-dev)
"$root/scripts/deps.sh" || exit 1
"$root/scripts/deps.sh" "${fuzz_packages[@]}" || exit 1

source "$root/scripts/build.sh"
dir=$root/build/fuzz
build_tree "$dir" RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DTILEPATH_FUZZ=ON -DBUILD_TESTING=OFF -- "tilepath_fuzz_$name" || exit 1

corpus=$dir/corpus/$name
findings=$dir/findings/$name
mkdir -p "$corpus" "$findings"
log=$dir/fuzz-$name.log
dict=()
[[ -f $root/fuzz/dict/$name.dict ]] && dict=(-dict="$root/fuzz/dict/$name.dict")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "fuzz $name: $seconds s on one core (log: $log)"
touch "$log.start"
# -fork=1: one worker that is restarted after a finding, so that a run goes
# on for its whole time and reports every finding.
"$dir/fuzz/tilepath_fuzz_$name" -max_total_time="$seconds" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 \
  -ignore_ooms=1 -timeout=30 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$findings/" "${dict[@]}" "$corpus" "$root/fuzz/corpus/$name" >"$log" 2>&1
status=$?

executions=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -n 1)
if [[ -z $executions ]]; then
  # The fork mode's own summary: "#N: cov: ... exec/s: ..." lines, the last one counts.
  executions=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
fi
mapfile -t found < <(find "$findings" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' \
  -o -name 'oom-*' -o -name 'leak-*' \) -newer "$log.start" 2>/dev/null | sort)
echo "fuzz $name: ${executions:-?} executions, ${#found[@]} findings, corpus $(find "$corpus" -type f | wc -l) inputs"
# What went wrong with each: the harness run on the finding alone says it.
for file in "${found[@]}"; do
  out=$("$dir/fuzz/tilepath_fuzz_$name" "$file" 2>&1)
  why=$(grep -m 1 -oE 'fuzz target [a-z]+: .*|what\(\): .*|ERROR: AddressSanitizer: [a-z-]+|runtime error: .*' \
    <<<"$out" || grep -m 1 -oE '^SUMMARY: .*' <<<"$out")
  why=${why:0:160}
  echo "  finding: $file"
  echo "    ${why:-(no longer fails)}"
done
[[ ${#found[@]} -eq 0 ]] || exit 1
[[ $status -eq 0 ]] || { tail -n 20 "$log"; exit 1; }
exit 0
