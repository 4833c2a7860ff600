#!/usr/bin/env bash
# Installs the Debian packages a task needs, and only those that are missing.
# Silent when nothing is missing.
#   scripts/deps.sh [run]      what building and playing the game needs (./run)
#   scripts/deps.sh test       that, and what the tests need (./test)
#   scripts/deps.sh web        what the web build needs (its browser test adds
#                              chromium and npm: scripts/web-test.sh)
#   scripts/deps.sh PKG...     just these packages
# On a system without Debian's package tools the script cannot tell what is
# there: it says which packages the task needs and lets the build try.
set -euo pipefail

run_packages=(libsdl2-dev libepoxy-dev libglm-dev nlohmann-json3-dev libstb-dev libopenal-dev
  cmake ninja-build g++ pkg-config)
test_packages=("${run_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libegl1 clang-format strace desktop-file-utils python3-fonttools)
web_packages=(emscripten cmake ninja-build libglm-dev nlohmann-json3-dev libstb-dev python3-fonttools brotli terser)

case ${1:-run} in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  *) packages=("$@") ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "tilepath: no dpkg-query here, so the packages cannot be checked; this needs (as Debian names them): ${packages[*]}; trying with what is installed" >&2
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

install=(apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}")
if [[ $(id -u) -ne 0 ]]; then
  echo "tilepath: missing packages; run: sudo apt-get update && sudo ${install[*]}" >&2
  exit 1
fi
echo "tilepath: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq -o DPkg::Lock::Timeout=300 >/dev/null
"${install[@]}" -qq >/dev/null
