#!/usr/bin/env bash
# scripts/deps.sh: silent when nothing is missing; as a plain user with
# something missing, one line naming the command to run, and a failure.
set -uo pipefail
deps=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
cp "$deps" "$tmp/deps.sh"
chmod 755 "$tmp/deps.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Everything installed (./test ran the script before the tests).
out=$(bash "$tmp/deps.sh" 2>&1) || fail "deps.sh failed with nothing missing: $out"
[[ -z $out ]] || fail "deps.sh printed with nothing missing: $out"
out=$(bash "$tmp/deps.sh" bash coreutils 2>&1) || fail "deps.sh failed for installed packages: $out"
[[ -z $out ]] || fail "deps.sh printed for installed packages: $out"

# Something missing, not root.
as_user=()
if [[ $(id -u) -eq 0 ]]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
out=$("${as_user[@]}" bash "$tmp/deps.sh" bash tilepath-no-such-package 2>&1 >/dev/null)
rc=$?
[[ $rc -ne 0 ]] || fail "deps.sh succeeded with a package missing"
[[ $(printf '%s\n' "$out" | wc -l) -eq 1 ]] || fail "expected one line, got: $out"
[[ $out == *"apt-get install"*"tilepath-no-such-package"* ]] || fail "the line names no install command: $out"
[[ $out != *" bash"* ]] || fail "the line names an installed package: $out"

# No Debian package tools: one line naming what is needed, and a try.
out=$(PATH=$tmp/empty /bin/bash "$tmp/deps.sh" test 2>&1) || fail "deps.sh stopped without dpkg-query: $out"
[[ $(printf '%s\n' "$out" | wc -l) -eq 1 ]] || fail "expected one line without dpkg-query, got: $out"
[[ $out == *"libsdl2-dev"*"libgtest-dev"* ]] || fail "the line names no packages: $out"

# The players' list holds nothing only the tests need.
out=$(PATH=$tmp/empty /bin/bash "$tmp/deps.sh" run 2>&1)
for package in libgtest-dev libbenchmark-dev xvfb strace clang-format desktop-file-utils; do
  [[ $out != *"$package"* ]] || fail "the players' list holds $package: $out"
done
echo "ok"
