#!/usr/bin/env bash
# Writes the manual page tilepath.6 from the text of `tilepath --help`, so
# that the two never disagree (the build runs it).
#   scripts/man-page.sh BINARY CONTENT_DIR VERSION OUT
# CONTENT_DIR, the content folder the help names for this build tree, reads
# as the installed one in the page.
set -euo pipefail
binary=$1 content=$2 version=$3 out=$4

help=$("$binary" --help)
# roff: a backslash is \e, and a line may not start with a dot or a quote.
body=$(printf '%s\n' "$help" | sed -e 's/\\/\\e/g' -e "s|$content|../share/tilepath, from the binary's folder|g" \
  -e 's/^\([.'"'"']\)/\\\&\1/')

{
  printf '.TH TILEPATH 6 "" "tilepath %s" "Games"\n' "$version"
  printf '.SH NAME\ntilepath \\- a puzzle game of tiles and roads\n'
  printf '.SH DESCRIPTION\n'
  printf 'Swipe (or drag with the mouse, press an arrow key or W A S D, or a game\n'
  printf "controller's d-pad) and every loose tile slides as far as it can. Join every\n"
  printf 'road at the border to another one to solve the level: the fewer moves, the\n'
  printf 'more points.\n'
  printf '.PP\nF11 or Alt+Enter switches full screen on and off; Escape leaves a level, and\n'
  printf 'on the menu it quits. The window remembers its size and place.\n'
  printf '.SH OPTIONS\n.nf\n%s\n.fi\n' "$body"
  printf '.SH FILES\n'
  printf '.TP\n.I ~/.local/share/tilepath/tilepath/\nprogress (save1.dqx) and settings (prefs.json)\n'
  printf '.TP\n.I PREFIX/share/tilepath/\nthe levels, the catalogue and the font\n'
} >"$out.tmp"
mv "$out.tmp" "$out"
