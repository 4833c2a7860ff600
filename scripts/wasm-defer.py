#!/usr/bin/python3
"""Splits the web build's wasm in two: what the first menu frames run, and
the code of the folders they do not (playing a level, the editor, the daily
level's generator...), loaded once the game runs.

  wasm-defer.py --program DIR --libs BUILD_DIR --folders NAME,NAME... [--keep FILE]

DIR holds what emscripten linked with -sSPLIT_MODULE and --profiling-funcs:
tilepath.wasm.orig, the whole module with its function names. Every function
that one of the folders' libraries (libtilepath_NAME.a in BUILD_DIR) defines,
and no library of another folder does, goes into tilepath.deferred.wasm, but
for those --keep lists (what the first menu frames call of these folders,
tests/web/first_frames.mjs: one a line, the first 12 hex digits of the
SHA-256 of its name; a stale line keeps nothing or a little more); the rest
is tilepath.wasm, which
calls a deferred function through a placeholder until the deferred module is
in (web/shell.js). Both lose their names. Beside them, for tests/web/:
- tilepath.instrumented.wasm, the whole module as emscripten left it in
  tilepath.wasm, which records which functions ran;
- tilepath.functions.txt, the name of each function it defines, in order;
- tilepath.deferred.txt, the names of the functions put in the deferred
  module, and tilepath.placeholders.txt, which of them each placeholder (a
  number in the page's log) stands for.
"""
import argparse
import hashlib
import importlib.util
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location('wasm_size', os.path.join(HERE, 'wasm-size.py'))
wasm_size = importlib.util.module_from_spec(spec)
spec.loader.exec_module(wasm_size)

FEATURES = ['--enable-mutable-globals', '--enable-bulk-memory', '--enable-sign-ext']


def name_key(name):
    return hashlib.sha256(name.encode('utf-8')).hexdigest()[:12]


def fail(message):
    print(f'wasm-defer: {message}', file=sys.stderr)
    sys.exit(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--program', required=True)
    parser.add_argument('--libs', required=True)
    parser.add_argument('--folders', required=True)
    parser.add_argument('--keep')
    args = parser.parse_args()
    folders = set(args.folders.split(','))
    whole = os.path.join(args.program, 'tilepath.wasm.orig')
    if not os.path.isfile(whole):
        fail(f'{whole} is missing (link with -sSPLIT_MODULE --profiling-funcs)')
    with open(whole, 'rb') as f:
        data = f.read()
    imports = 0
    defined = 0
    for kind, body in wasm_size.sections(data):
        if kind == 2:
            imports = wasm_size.imported_functions(body)
        if kind == 10:
            defined, _ = wasm_size.leb(body, 0)
    by_index = wasm_size.function_names(data)
    names = [by_index.get(imports + i, '') for i in range(defined)]

    keep = set()
    if args.keep:
        with open(args.keep, encoding='utf-8') as f:
            keep = {line.rstrip('\n') for line in f if line.strip() and not line.startswith('#')}
    plain = wasm_size.demangle(names)
    where = wasm_size.library_symbols(args.libs)
    # By index among the defined functions: a nameless module's names in
    # binaryen (a name may stand for several functions, from several files).
    deferred = [str(i) for i, name in enumerate(names)
                if name_key(name) not in keep and where.get(plain.get(name, name)) and where[plain.get(name, name)] <= folders]
    if not deferred:
        fail(f'no function of {args.folders} found')

    os.replace(os.path.join(args.program, 'tilepath.wasm'), os.path.join(args.program, 'tilepath.instrumented.wasm'))
    with open(os.path.join(args.program, 'tilepath.functions.txt'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(names) + '\n')
    with open(os.path.join(args.program, 'tilepath.deferred.txt'), 'w', encoding='utf-8') as f:
        f.write(''.join(names[int(i)] + '\n' for i in deferred))
    with tempfile.TemporaryDirectory() as scratch:
        nameless = os.path.join(scratch, 'whole.wasm')
        subprocess.run(['wasm-opt', '--strip-debug', whole, '-o', nameless, *FEATURES], check=True)
        listed = os.path.join(scratch, 'deferred.txt')
        with open(listed, 'w', encoding='utf-8') as f:
            f.write('\n'.join(deferred) + '\n')
        primary = os.path.join(args.program, 'tilepath.wasm')
        subprocess.run(['wasm-split', '--split', nameless, f'--split-funcs=@{listed}', '-o1', primary,
                        '-o2', os.path.join(args.program, 'tilepath.deferred.wasm'), '--placeholdermap',
                        '--placeholder-namespace=placeholder', '--import-namespace=primary', '--export-prefix=%',
                        *FEATURES], check=True, stdout=subprocess.DEVNULL)
        with open(primary + '.placeholders', encoding='utf-8') as f:
            placeholders = [line.rstrip('\n').split(':', 1) for line in f if ':' in line]
        os.unlink(primary + '.placeholders')
    with open(os.path.join(args.program, 'tilepath.placeholders.txt'), 'w', encoding='utf-8') as f:
        f.write(''.join(f'{slot}:{names[int(index)]}\n' for slot, index in placeholders))
    os.unlink(whole)
    return 0


if __name__ == '__main__':
    sys.exit(main())
