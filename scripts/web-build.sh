#!/usr/bin/env bash
# Builds the web target (emscripten, Release) into build/web; the site to
# serve is build/web/site (index.html, tilepath.js, tilepath.wasm...); the
# browser test's, with its probe, build/web/site-test.
#   scripts/web-build.sh [BUILD_DIR]
# Quiet unless something fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${1:-$root/build/web}

if [[ -x $root/scripts/deps.sh ]]; then "$root/scripts/deps.sh" web; fi
if ! command -v em++ >/dev/null; then
  echo "tilepath: em++ not found (apt-get install emscripten)" >&2
  exit 1
fi
# Debian's emscripten runs its JavaScript optimiser with the system's node
# modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

toolchain=$(dirname "$(readlink -f "$(command -v emcc)")")/cmake/Modules/Platform/Emscripten.cmake
[[ -f $toolchain ]] || toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

source "$root/scripts/build.sh"
build_tree "$dir" Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -Dglm_DIR="$root/cmake/web" \
  -Dnlohmann_json_DIR="$root/cmake/web"
