#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run, and
# only those that are missing. Silent when nothing is missing.
#   scripts/deps.sh            the game's packages
#   scripts/deps.sh PKG...     just these packages
set -euo pipefail

packages=(
  libsdl2-dev libepoxy-dev libglm-dev nlohmann-json3-dev libstb-dev libopenal-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libegl1
  cmake ninja-build g++ clang-format pkg-config strace desktop-file-utils
  python3-fonttools
)
if [[ $# -gt 0 ]]; then packages=("$@"); fi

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
