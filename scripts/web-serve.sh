#!/usr/bin/env bash
# Builds the web target and serves it; prints the address to open.
#   scripts/web-serve.sh [--host ADDR] [--port N]
# By default only this machine can reach it (127.0.0.1:8080). To try it on a
# phone on the same network, give this machine's address deliberately, e.g.
# --host 192.168.1.20. Stop with Ctrl-C.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  sed -n '2,6s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
}

host=127.0.0.1
port=8080
while [[ $# -gt 0 ]]; do
  case $1 in
    --host | --port)
      if [[ $# -lt 2 || -z $2 ]]; then
        echo "tilepath: $1 needs a value (see --help)" >&2
        exit 2
      fi
      if [[ $1 == --host ]]; then host=$2; else port=$2; fi
      shift 2
      ;;
    -h | --help)
      usage
      exit 0
      ;;
    *)
      echo "tilepath: unknown option $1 (see --help)" >&2
      exit 2
      ;;
  esac
done
if ! [[ $port =~ ^[0-9]+$ ]] || ((10#$port > 65535)); then
  echo "tilepath: --port wants a number from 0 to 65535, not \"$port\"" >&2
  exit 2
fi

"$root/scripts/web-build.sh"
if [[ $host != 127.* && $host != localhost && $host != ::1 ]]; then
  echo "tilepath: serving to the network on $host: anyone who can reach it can play" >&2
fi
echo "tilepath: serving the web build; open the address below (Ctrl-C stops)" >&2
exec node "$root/scripts/web-server.mjs" --root "$root/build/web/site" --host "$host" --port "$port"
