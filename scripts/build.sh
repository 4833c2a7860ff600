# Sourced by ./run, ./test and the web scripts: configures and builds one
# build tree quietly. While it builds, one line on stderr shows ninja's
# progress ("building 123/410"); when something fails, the errors and the
# full log's path. TILEPATH_VERBOSE=1 shows all of the compiler's output.
#   build_tree DIR BUILD_TYPE [CMAKE_ARGS...] [-- TARGETS...]
# `build_stage`, when set, goes before the progress line ("tests: plain: ").

# Reads a tool's output on stdin and keeps one line of progress on stderr,
# "$build_stage$1 N/M", from ninja's "[N/M] ..." and CTest's " N/M Test ..."
# lines. On a terminal the line is redrawn in place; elsewhere it is printed
# at most every 30 seconds and once at the end.
show_progress() {
  local what=$1 line n='' m='' last=$SECONDS tty=0
  [[ -t 2 ]] && tty=1
  while IFS= read -r line; do
    [[ ${TILEPATH_VERBOSE:-0} == 1 ]] && printf '%s\n' "$line" >&2
    # (CMake's look at the source folders before every build is not a step.)
    [[ $line == *"Re-checking globbed directories"* ]] && continue
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\  || $line =~ ^\ *([0-9]+)/([0-9]+)\ Test\  ]]; then
      n=${BASH_REMATCH[1]} m=${BASH_REMATCH[2]}
      if [[ $tty == 1 && ${TILEPATH_VERBOSE:-0} != 1 ]]; then
        printf '\r\033[K%s%s %s/%s' "${build_stage:-}" "$what" "$n" "$m" >&2
      elif ((SECONDS - last >= 30)); then
        printf '%s%s %s/%s\n' "${build_stage:-}" "$what" "$n" "$m" >&2
        last=$SECONDS
      fi
    fi
  done
  [[ -z $n ]] && return 0
  if [[ $tty == 1 && ${TILEPATH_VERBOSE:-0} != 1 ]]; then
    printf '\r\033[K' >&2
  else
    printf '%s%s %s/%s\n' "${build_stage:-}" "$what" "$n" "$m" >&2
  fi
}

# The lines of a failed build worth reading first, and where the rest is.
show_failure() {
  local log=$1 what=$2
  grep -E 'error:|FAILED:|CMake Error|undefined reference' "$log" | head -n 20 >&2
  echo "tilepath: $what failed; the full log is $log" >&2
}

build_tree() {
  local dir=$1 type=$2
  shift 2
  local args=() targets=()
  while [[ $# -gt 0 ]]; do
    if [[ $1 == "--" ]]; then
      shift
      targets=("$@")
      break
    fi
    args+=("$1")
    shift
  done
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  mkdir -p "$dir"
  # Configured every time with the options asked for now, so that a tree
  # configured before with other options (testing off, another build type)
  # never builds what was asked for then.
  # The players' build by default: no tests, no benchmarks, and a new
  # compiler's new warning does not stop it (./test asks for all three).
  if ! cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DBUILD_TESTING=OFF -DTILEPATH_BENCH=OFF -DTILEPATH_WERROR=OFF "${args[@]}" >"$dir/configure.log" 2>&1; then
    show_failure "$dir/configure.log" "configuring $dir"
    return 1
  fi
  local build=(cmake --build "$dir" --parallel "${TILEPATH_JOBS:-$(nproc)}")
  [[ ${#targets[@]} -gt 0 ]] && build+=(--target "${targets[@]}")
  # (In a condition, so that a caller's `set -e` lets the failure be shown.)
  if ! "${build[@]}" 2>&1 | tee "$dir/build.log" | show_progress building; then
    show_failure "$dir/build.log" "building $dir"
    return 1
  fi
}
