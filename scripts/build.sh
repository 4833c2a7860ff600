# Sourced by ./run and ./test: configures and builds one build tree quietly,
# showing the compiler's output only when something fails.
#   build_tree DIR BUILD_TYPE [CMAKE_ARGS...] [-- TARGETS...]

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
  if [[ ! -f $dir/build.ninja ]]; then
    if ! cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${args[@]}" >"$dir/configure.log" 2>&1; then
      cat "$dir/configure.log" >&2
      echo "tilepath: configuring $dir failed" >&2
      return 1
    fi
  fi
  local build=(cmake --build "$dir" --parallel "${TILEPATH_JOBS:-$(nproc)}")
  [[ ${#targets[@]} -gt 0 ]] && build+=(--target "${targets[@]}")
  if ! "${build[@]}" >"$dir/build.log" 2>&1; then
    cat "$dir/build.log" >&2
    echo "tilepath: building $dir failed" >&2
    return 1
  fi
}
