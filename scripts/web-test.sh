#!/usr/bin/env bash
# Builds the web target and runs its browser test: loopback servers on free
# ports, one for the test's site (build/web/site-test, the game with the probe
# the test reads it through) and one for the site to ship (build/web/site,
# whose first and second visits the figures measure), and Debian's Chromium,
# headless, driven by playwright-core. The
# desktop program is built too (build/release): its solver plays the test's
# level.
#   scripts/web-test.sh
# The test's screenshots are kept in build/web/shots. The test prints one line
# per check, the first and second visits' figures over two emulated phone
# connections, and "N passed, N failed" last; the exit code is the test's.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tests=$root/tests/web
site=$root/build/web/site-test
shipped=$root/build/web/site

if [[ -x $root/scripts/deps.sh ]]; then
  "$root/scripts/deps.sh" chromium || exit 1
  # Node and npm may come from elsewhere than Debian (its npm conflicts then).
  if ! command -v npm >/dev/null; then "$root/scripts/deps.sh" nodejs npm || exit 1; fi
fi
"$root/scripts/web-build.sh" || exit 1

# The desktop program (as ./run builds it) solves the first level for the
# test. Without it the test still runs; its level checks fail and say why.
desktop=$root/build/release
solver=()
if (source "$root/scripts/build.sh" && build_tree "$desktop" Release -- tilepath); then
  solver=(--tilepath "$desktop/tilepath")
elif [[ -x $desktop/tilepath ]]; then
  echo "tilepath: the desktop build failed; the test solves with the program built before" >&2
  solver=(--tilepath "$desktop/tilepath")
else
  echo "tilepath: the desktop build failed; the test cannot solve a level" >&2
fi

# playwright-core and pngjs, exactly as locked; installed again only when the
# lock changed (a copy of the lock installed last is kept beside them).
stamp=$tests/node_modules/.tilepath-installed-lock.json
if ! cmp -s "$tests/package-lock.json" "$stamp" 2>/dev/null; then
  if ! (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error >"$root/build/web/npm.log" 2>&1); then
    cat "$root/build/web/npm.log" >&2
    echo "tilepath: npm ci in tests/web failed" >&2
    exit 1
  fi
  cp "$tests/package-lock.json" "$stamp"
fi

log=$(mktemp -d)
servers=()
cleanup() {
  for server in "${servers[@]}"; do
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  done
  rm -rf "$log"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# serve NAME DIR: a server for DIR; its address in $url.
serve() {
  node "$root/scripts/web-server.mjs" --root "$2" --host 127.0.0.1 --port 0 >"$log/$1.out" 2>"$log/$1.err" &
  local server=$!
  servers+=("$server")
  url=
  for _ in $(seq 1 100); do
    url=$(head -n 1 "$log/$1.out" 2>/dev/null)
    [[ -n $url ]] && return 0
    if ! kill -0 "$server" 2>/dev/null; then break; fi
    sleep 0.1
  done
  cat "$log/$1.err" >&2
  echo "tilepath: the $1 server did not start"
  echo "0 passed, 1 failed"
  exit 1
}
serve test "$site"
test_url=$url
serve shipped "$shipped"
shipped_url=$url

cd "$tests" && node web_test.mjs --url "$test_url" --shipped "$shipped_url" --shots "$root/build/web/shots" "${solver[@]}"
