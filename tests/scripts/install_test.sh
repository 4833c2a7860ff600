#!/usr/bin/env bash
# The install into a prefix of its own: the installed binary runs from any
# folder and finds its content beside it, the desktop entry is valid, the
# icons and the manual page are there; the uninstall removes exactly what was
# installed (a file of the user's in the same folders stays) and nothing else
# is left. A prefix that cannot be written gives one line.
#   install_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1 build_dir=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(TILEPATH_BUILD_DIR=$build_dir bash "$source_dir/scripts/install.sh" --install "$prefix" 2>&1) ||
  fail "the install failed: $out"
for file in bin/tilepath share/tilepath/catalogue.json share/tilepath/fonts/DejaVuSans.ttf \
  share/applications/tilepath.desktop share/icons/hicolor/48x48/apps/tilepath.png \
  share/icons/hicolor/256x256/apps/tilepath.png share/man/man6/tilepath.6; do
  [[ -f $prefix/$file ]] || fail "not installed: $file"
done
desktop-file-validate "$prefix/share/applications/tilepath.desktop" || fail "the desktop entry is not valid"
grep -q -- '--frame-report' "$prefix/share/man/man6/tilepath.6" || fail "the manual page lacks the options of --help"

# From elsewhere, with no content folder given.
mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere" || fail "no folder to run from"
version=$("$prefix/bin/tilepath" --version) || fail "--version failed"
[[ $version == "tilepath "* ]] || fail "--version printed '$version'"
"$prefix/bin/tilepath" --help | grep -qF "$prefix/share/tilepath" || fail "--help names another content folder"
played=$("$prefix/bin/tilepath" play --world 0 --level 1 --moves D 2>&1) || fail "play failed: $played"
[[ $(printf '%s\n' "$played" | tail -n 1) == '{"completed":'* ]] || fail "play gave no result: $played"
cd "$tmp" || fail "no folder to go back to"

# A file of the user's beside the installed ones.
echo "[Desktop Entry]" >"$prefix/share/applications/other.desktop"
out=$(bash "$source_dir/scripts/install.sh" --uninstall "$prefix" 2>&1) || fail "the uninstall failed: $out"
[[ -f $prefix/share/applications/other.desktop ]] || fail "the uninstall removed a file it did not install"
rm "$prefix/share/applications/other.desktop"
rmdir "$prefix/share/applications" "$prefix/share" || fail "the uninstall left something: $(find "$prefix")"
left=$(find "$prefix" -mindepth 1)
[[ -z $left ]] || fail "the uninstall left: $left"
out=$(bash "$source_dir/scripts/install.sh" --uninstall "$prefix" 2>&1) && fail "a second uninstall succeeded"
[[ $(printf '%s\n' "$out" | wc -l) -eq 1 ]] || fail "a second uninstall said more than one line: $out"
# A prefix that cannot be written: one line, and a failure.
out=$(TILEPATH_BUILD_DIR=$build_dir bash "$source_dir/scripts/install.sh" --install /proc/tilepath-no-prefix 2>&1) &&
  fail "an install into /proc succeeded"
[[ $(printf '%s\n' "$out" | wc -l) -eq 1 && $out == "tilepath: cannot install into /proc/tilepath-no-prefix: "* ]] ||
  fail "a failed install said: $out"
echo "ok"
