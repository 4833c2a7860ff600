#!/usr/bin/env bash
# Installs the game like any Linux program, and takes it away again:
#   scripts/install.sh --install [PREFIX]     build (Release, build/release) and install
#   scripts/install.sh --uninstall [PREFIX]   remove exactly what the install put there
# PREFIX is ~/.local unless given (/usr/local for everyone, as root). The
# install puts PREFIX/bin/tilepath, the content in PREFIX/share/tilepath, a
# desktop entry, the icons and the manual page tilepath.6, and keeps the list
# of what it wrote in PREFIX/share/tilepath/install-manifest.txt for the
# uninstall. ./run --install and ./run --uninstall come here.
# TILEPATH_BUILD_DIR=DIR installs that build tree as it stands (the tests do).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fail() {
  echo "tilepath: $*" >&2
  exit 1
}

action=${1:-}
[[ $action == --install || $action == --uninstall ]] || fail "usage: $0 --install|--uninstall [PREFIX]"
[[ $# -le 2 ]] || fail "$action takes one PREFIX, not '${*:2}'"
prefix=${2:-$HOME/.local}
[[ -n $prefix ]] || fail "$action needs a PREFIX folder"
prefix=$(realpath -m -- "$prefix")
manifest=$prefix/share/tilepath/install-manifest.txt

if [[ $action == --uninstall ]]; then
  [[ -f $manifest ]] || fail "nothing of tilepath is installed in $prefix (no $manifest)"
  folders=()
  while IFS= read -r file; do
    [[ -n $file ]] || continue
    # Only what lies inside the prefix, whatever the list says.
    [[ $file == "$prefix"/* ]] || continue
    rm -f -- "$file"
    folders+=("$(dirname -- "$file")")
  done <"$manifest"
  rm -f -- "$manifest"
  folders+=("$(dirname -- "$manifest")")
  # The folders the install left empty go too, deepest first; never the
  # prefix, nor a folder that holds anything else.
  while IFS= read -r folder; do
    while [[ $folder == "$prefix"/* ]] && rmdir -- "$folder" 2>/dev/null; do
      folder=$(dirname -- "$folder")
    done
  done < <(printf '%s\n' "${folders[@]}" | sort -u | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2-)
  echo "tilepath: removed from $prefix"
  exit 0
fi

build=${TILEPATH_BUILD_DIR:-}
if [[ -z $build ]]; then
  "$root/scripts/deps.sh"
  # shellcheck source=build.sh
  source "$root/scripts/build.sh"
  build=$root/build/release
  build_tree "$build" Release -- tilepath tilepath_man
fi
log=$build/install.log
if ! cmake --install "$build" --prefix "$prefix" >"$log" 2>&1; then
  # CMake's reason, on one line.
  reason=$(grep -A2 'CMake Error' "$log" | tail -n +2 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  fail "cannot install into $prefix: ${reason:-see the log} (log: $log)"
fi
# A second install over the first keeps the list of both.
previous=()
[[ -f $manifest ]] && mapfile -t previous <"$manifest"
{
  printf '%s\n' "${previous[@]}"
  cat "$build/install_manifest.txt"
  echo
} | sed '/^$/d' | sort -u >"$manifest.tmp"
mv -- "$manifest.tmp" "$manifest"

echo "tilepath: installed in $prefix: play with $prefix/bin/tilepath (or from the desktop's menu);"
echo "          remove with ./run --uninstall${2:+ $prefix}"
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "tilepath: $prefix/bin is not on your PATH; add it to call the game as 'tilepath'" ;;
esac
