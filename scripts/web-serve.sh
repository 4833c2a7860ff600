#!/usr/bin/env bash
# Builds the web target and serves it; prints the address to open.
#   scripts/web-serve.sh [--host ADDR] [--port N]
#   scripts/web-serve.sh --export DIR
# By default only this machine can reach it (127.0.0.1:8080). To try it on a
# phone on the same network, give this machine's address deliberately, e.g.
# --host 192.168.1.20. Stop with Ctrl-C. --export writes the finished site to
# DIR instead (a new or empty folder, or an earlier export, which it replaces),
# for any static host: DIR/HOSTING.md says which headers to send.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  sed -n '2,10s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
}

host=127.0.0.1
port=8080
export_dir=
while [[ $# -gt 0 ]]; do
  case $1 in
    --host | --port | --export)
      if [[ $# -lt 2 || -z $2 ]]; then
        echo "tilepath: $1 needs a value (see --help)" >&2
        exit 2
      fi
      case $1 in
        --host) host=$2 ;;
        --port) port=$2 ;;
        --export) export_dir=$2 ;;
      esac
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
if [[ -n $export_dir ]]; then
  # Never over a folder that holds something else.
  if [[ -e $export_dir && ! -d $export_dir ]]; then
    echo "tilepath: --export wants a folder; $export_dir is a file" >&2
    exit 2
  fi
  if [[ -d $export_dir && -n $(ls -A "$export_dir") && ! -f $export_dir/HOSTING.md ]]; then
    echo "tilepath: $export_dir is not empty and holds no earlier export; choose a new or empty folder" >&2
    exit 2
  fi
  "$root/scripts/web-build.sh"
  mkdir -p "$export_dir"
  find "$export_dir" -mindepth 1 -delete
  cp -R "$root/build/web/site/." "$export_dir/"
  echo "tilepath: the site is in $export_dir, ready for a static host (see $export_dir/HOSTING.md)" >&2
  exit 0
fi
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
