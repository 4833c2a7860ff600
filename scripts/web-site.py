#!/usr/bin/python3
"""Puts the web build's site together, ready for any static host.

  web-site.py --program DIR --page DIR --out DIR [--file NAME=PATH...]

--program holds what emscripten linked (tilepath.js, tilepath.wasm and
tilepath.deferred.wasm, the code loaded once the game runs, tilepath.data); --page the page's files (web/: index.html, shell.js, the
style sheet, sw.js, the manifest, icons/). Into --out go:
- the scripts minified (scripts/js-minify.mjs, with Debian's terser:
  8.7 KB less of tilepath.js to load, 0.5 KB less of shell.js) and the
  style sheets without their comments;
- every file but the three entry points (index.html, sw.js,
  manifest.webmanifest) under a name holding its content's hash
  (tilepath.0123456789.wasm), so that a host may cache it for good;
- the entry points, with those names written into them, and the build's
  list of files written into the page (its loader) and the service worker
  (what it keeps for offline play);
- beside every file that gets smaller, a brotli (.br) and a gzip (.gz) copy
  for a server that sends them as they are;
- HOSTING.md, the headers a host should send;
- each --file under its NAME as it is (no page asks for it, and the service
  worker does not keep it: the font's license, which the game does not read).
The folder is replaced whole: nothing of an older build is left in it.
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

ENTRY_POINTS = ('index.html', 'sw.js', 'manifest.webmanifest')
PROGRAM = ('tilepath.js', 'tilepath.wasm', 'tilepath.deferred.wasm', 'tilepath.data')
# Already compressed: a copy would not be smaller.
STORED = ('.png',)
HASH_LENGTH = 10

HOSTING = """# Hosting Tilepath

Every file here is static. Serve the folder as it is, over HTTPS (a service
worker, which keeps the game for offline play, needs it; so does installing
the game on a phone's home screen).

Headers to send:

| files | Cache-Control |
|---|---|
| names with a hash (`tilepath.0123456789.wasm`, `icons/icon-192.0123456789.png`) | `public, max-age=31536000, immutable` |
| `index.html` (the folder's `/`), `sw.js`, `manifest.webmanifest` | `no-cache` (with an `ETag` or `Last-Modified`, so the browser revalidates) |

- `.wasm` as `application/wasm`, `.webmanifest` as `application/manifest+json`,
  `.data` as `application/octet-stream`.
- Compression: for `X` with a copy `X.br` (or `X.gz`), a browser whose
  `Accept-Encoding` takes `br` (or `gzip`: named, or left out beside `*`,
  with a `q` above 0) gets the copy's bytes with `Content-Encoding: br` (or
  `gzip`) and the type of `X`. Send
  `Vary: Accept-Encoding` with every file that has copies. (nginx:
  `brotli_static on; gzip_static on;`; Apache: a rewrite to the copy plus
  `Header append Vary Accept-Encoding`.)
- Range and HEAD requests, and a plain 404 for a missing file, as any static
  server does.

A new build replaces the whole folder. Players who have the game get the new
build on their next visit after it; their progress, in the browser's
IndexedDB, stays.
"""


def fail(message):
    print(f'web-site: {message}', file=sys.stderr)
    sys.exit(1)


def digest(path):
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 16), b''):
            h.update(block)
    return h.hexdigest()


def hashed_name(name, hex_digest):
    stem, dot, ext = name.rpartition('.')
    return f'{stem}.{hex_digest[:HASH_LENGTH]}.{ext}' if dot else f'{name}.{hex_digest[:HASH_LENGTH]}'


def minified(path, program=False):
    """The script at `path` minified; `program` for emscripten's, whose top
    level is its own."""
    tool = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'js-minify.mjs')
    env = dict(os.environ, NODE_PATH='/usr/share/nodejs')
    run = subprocess.run(['node', tool] + (['--program'] if program else []) + [path],
                         capture_output=True, text=True, env=env)
    if run.returncode != 0:
        fail(f'cannot minify {path}: ' + (run.stderr.strip().splitlines() or ['node failed'])[-1])
    return run.stdout


def page_style(path):
    """The style sheet at `path` without its comments (none is inside a string)."""
    with open(path, encoding='utf-8') as f:
        text = re.sub(r'/\*.*?\*/', '', f.read(), flags=re.S)
    return ''.join(line.rstrip() + '\n' for line in text.split('\n') if line.strip())


def rewrite(text, names):
    """Every quoted reference to a file ("tilepath.css") by its hashed name."""
    for name, new in names.items():
        text = re.sub(r'(["\'])' + re.escape(name) + r'\1', lambda m: m.group(1) + new + m.group(1), text)
    return text


def compress(path):
    with open(path, 'rb') as f:
        raw = f.read()
    if path.endswith(STORED):
        return
    subprocess.run(['brotli', '--quality=11', '--force', '--output=' + path + '.br', path], check=True)
    with open(path + '.gz', 'wb') as out:
        with gzip.GzipFile(filename='', mode='wb', fileobj=out, compresslevel=9, mtime=0) as z:
            z.write(raw)
    for copy in (path + '.br', path + '.gz'):
        if os.path.getsize(copy) >= len(raw):
            os.unlink(copy)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--program', required=True)
    parser.add_argument('--page', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('--file', action='append', default=[])
    args = parser.parse_args()
    extra = {}
    for item in args.file:
        name, equals, path = item.partition('=')
        if not equals or not name or name.startswith('/') or '..' in name.split('/'):
            fail(f'--file wants NAME=PATH, not "{item}"')
        if not os.path.isfile(path):
            fail(f'{path} is missing')
        extra[name] = path

    sources = {}  # relative name in the site -> source path
    for name in PROGRAM:
        sources[name] = os.path.join(args.program, name)
    for base, dirs, files in os.walk(args.page):
        dirs[:] = sorted(d for d in dirs if not d.startswith('.'))
        for file in sorted(files):
            if file.startswith('.'):
                continue
            path = os.path.join(base, file)
            sources[os.path.relpath(path, args.page).replace(os.sep, '/')] = path
    for name, path in sources.items():
        if not os.path.isfile(path):
            fail(f'{path} is missing')
    for name in ENTRY_POINTS:
        if name not in sources:
            fail(f'the page has no {name}')
    if shutil.which('brotli') is None:
        fail('brotli is not installed (apt-get install brotli)')

    digests = {name: digest(path) for name, path in sources.items()}
    names = {name: hashed_name(name, digests[name]) for name in sources if name not in ENTRY_POINTS}
    version = hashlib.sha256(''.join(f'{n}\n{d}\n' for n, d in sorted(digests.items())).encode()).hexdigest()[:12]

    out = os.path.abspath(args.out)
    fresh = out + '.new'
    shutil.rmtree(fresh, ignore_errors=True)
    os.makedirs(fresh)
    for name, new in names.items():
        target = os.path.join(fresh, new)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if name.endswith('.js'):
            with open(target, 'w', encoding='utf-8') as f:
                f.write(minified(sources[name], program=name in PROGRAM))
        elif name.endswith('.css'):
            with open(target, 'w', encoding='utf-8') as f:
                f.write(page_style(sources[name]))
        else:
            shutil.copyfile(sources[name], target)

    program = {name: {'url': names[name], 'size': os.path.getsize(os.path.join(fresh, names[name]))}
               for name in PROGRAM}
    with open(sources['index.html'], encoding='utf-8') as f:
        page = rewrite(f.read(), names)
    build = json.dumps({'version': version, 'files': program}, separators=(',', ':'))
    page, count = re.subn(r'var tilepathBuild = null;[^<]*', lambda m: f'var tilepathBuild = {build};', page)
    if count != 1:
        fail('index.html has no "var tilepathBuild = null;" for the build\'s files')
    with open(sources['manifest.webmanifest'], encoding='utf-8') as f:
        manifest = rewrite(f.read(), names)
    json.loads(manifest)  # it stays JSON
    # What the service worker keeps: the page (as the folder's "./"), the
    # manifest and every hashed file.
    kept = ['./', 'manifest.webmanifest'] + sorted(names.values())
    with open(sources['sw.js'], encoding='utf-8') as f:
        worker, count = re.subn(r'var BUILD = null;', lambda m: 'var BUILD = ' + json.dumps(
            {'version': version, 'files': kept}, separators=(',', ':')) + ';', f.read())
    if count != 1:
        fail('sw.js has no "var BUILD = null;" for the build\'s files')
    unminified = os.path.join(fresh, 'sw.unminified.js')
    with open(unminified, 'w', encoding='utf-8') as f:
        f.write(worker)
    worker = minified(unminified)
    os.unlink(unminified)
    for name, path in extra.items():
        target = os.path.join(fresh, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(path, target)
    for name, text in (('index.html', page), ('manifest.webmanifest', manifest), ('sw.js', worker),
                       ('HOSTING.md', HOSTING)):
        with open(os.path.join(fresh, name), 'w', encoding='utf-8') as f:
            f.write(text)

    for base, _, files in os.walk(fresh):
        for file in files:
            compress(os.path.join(base, file))

    old = out + '.old'
    shutil.rmtree(old, ignore_errors=True)
    if os.path.exists(out):
        os.rename(out, old)
    os.rename(fresh, out)
    shutil.rmtree(old, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
