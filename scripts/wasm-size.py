#!/usr/bin/python3
"""What the web build's wasm holds: its sections, and its code by folder.

  wasm-size.py --wasm FILE --symbols FILE.symbols --libs BUILD_DIR [--top N]

--symbols is the map emscripten writes with --emit-symbol-map (function
index:name), for the same link as --wasm. --libs is the web build's folder:
each function is put in the folder whose library (libtilepath_NAME.a)
defines it (llvm-nm); nlohmann-json's functions go in their own row, and what
no library defines is the runtime (libc, libc++, emscripten's glue).

Per row: functions, code bytes, and the brotli bytes that leaving the row out
would save (the whole code section compressed, less the code section
compressed without the row's function bodies). The rows' savings add up to
more than the compressed total: what they share compresses once.
"""
import argparse
import collections
import concurrent.futures
import glob
import os
import re
import subprocess
import sys


def leb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


SECTION_NAMES = {0: 'custom', 1: 'type', 2: 'import', 3: 'function', 4: 'table', 5: 'memory', 6: 'global',
                 7: 'export', 8: 'start', 9: 'element', 10: 'code', 11: 'data', 12: 'data count'}


def sections(data):
    if data[:4] != b'\0asm':
        raise ValueError('not a wasm file')
    at = 8
    while at < len(data):
        kind = data[at]
        size, body = leb(data, at + 1)
        yield kind, data[body:body + size]
        at = body + size


def imported_functions(body):
    count, at = leb(body, 0)
    functions = 0
    for _ in range(count):
        for _ in range(2):  # module and field names
            length, at = leb(body, at)
            at += length
        kind = body[at]
        at += 1
        if kind == 0:
            functions += 1
            _, at = leb(body, at)
        elif kind == 1:  # table: type, limits
            at += 1
            flags, at = leb(body, at)
            _, at = leb(body, at)
            if flags & 1:
                _, at = leb(body, at)
        elif kind == 2:  # memory: limits
            flags, at = leb(body, at)
            _, at = leb(body, at)
            if flags & 1:
                _, at = leb(body, at)
        elif kind == 3:  # global: type, mutability
            at += 2
        else:
            raise ValueError(f'import of unknown kind {kind}')
    return functions


def function_bodies(body):
    count, at = leb(body, 0)
    bodies = []
    for _ in range(count):
        size, start = leb(body, at)
        bodies.append(body[at:start + size])
        at = start + size
    return bodies


def function_names(data):
    """Function index (imports first) -> name, from the module's name section."""
    names = {}
    for kind, body in sections(data):
        if kind != 0:
            continue
        length, at = leb(body, 0)
        if body[at:at + length] != b'name':
            continue
        at += length
        while at < len(body):
            sub = body[at]
            size, at = leb(body, at + 1)
            end = at + size
            if sub == 1:
                count, at = leb(body, at)
                for _ in range(count):
                    index, at = leb(body, at)
                    length, at = leb(body, at)
                    names[index] = body[at:at + length].decode('utf-8', 'replace')
                    at += length
            at = end
    return names


def unescape(name):
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


def demangle(names):
    mangled = [n for n in names if n.startswith('_Z')]
    if not mangled:
        return {}
    out = subprocess.run(['llvm-cxxfilt'], input='\n'.join(mangled), capture_output=True, text=True, check=True)
    return dict(zip(mangled, out.stdout.splitlines()))


def library_symbols(build):
    """Demangled name -> folders whose library defines it."""
    where = collections.defaultdict(set)
    for lib in sorted(glob.glob(os.path.join(build, 'libtilepath_*.a'))):
        folder = os.path.basename(lib)[len('libtilepath_'):-len('.a')]
        out = subprocess.run(['llvm-nm', '--defined-only', '-C', lib], capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split(' ', 2)
            if len(parts) == 3 and parts[1] in 'TtWw':
                where[parts[2]].add(folder)
    for obj in glob.glob(os.path.join(build, 'CMakeFiles', 'tilepath.dir', '**', '*.o'), recursive=True):
        out = subprocess.run(['llvm-nm', '--defined-only', '-C', obj], capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split(' ', 2)
            if len(parts) == 3 and parts[1] in 'TtWw':
                where[parts[2]].add('app_web')
    return where


FOLDER_ORDER = ['engine', 'engine_web', 'format', 'sound', 'board', 'solve', 'generate', 'look', 'ui', 'progress',
                'tools', 'level', 'editor', 'menu', 'app_web']


def row_of(name, where):
    if 'nlohmann' in name:
        return 'nlohmann-json'
    folders = where.get(name)
    if not folders:
        return 'runtime'
    # A template or inline function several folders use: the lowest of them.
    return min(folders, key=lambda f: FOLDER_ORDER.index(f) if f in FOLDER_ORDER else len(FOLDER_ORDER))


def brotli_size(data):
    out = subprocess.run(['brotli', '--quality=11', '--stdout', '-'], input=data, capture_output=True, check=True)
    return len(out.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--wasm', required=True)
    parser.add_argument('--symbols', required=True)
    parser.add_argument('--libs', required=True)
    parser.add_argument('--top', type=int, default=0, help='also list the N largest functions')
    args = parser.parse_args()

    with open(args.wasm, 'rb') as f:
        data = f.read()
    imports = 0
    bodies = []
    print(f'{"section":<12} {"bytes":>9} {"brotli":>8}')
    for kind, body in sections(data):
        if kind == 2:
            imports = imported_functions(body)
        if kind == 10:
            bodies = function_bodies(body)
        print(f'{SECTION_NAMES.get(kind, kind):<12} {len(body):>9} {brotli_size(body):>8}')
    print(f'{"whole file":<12} {len(data):>9} {brotli_size(data):>8}\n')

    names = {}
    with open(args.symbols, encoding='utf-8') as f:
        for line in f:
            index, _, name = line.rstrip('\n').partition(':')
            names[int(index)] = unescape(name)
    plain = demangle(names.values())
    where = library_symbols(args.libs)
    rows = collections.defaultdict(list)
    for i, body in enumerate(bodies):
        name = names.get(imports + i, f'function {imports + i}')
        name = plain.get(name, name)
        rows[row_of(name, where)].append((i, name))

    code = b''.join(bodies)
    whole = brotli_size(code)

    def without(row):
        skip = {i for i, _ in rows[row]}
        return whole - brotli_size(b''.join(b for i, b in enumerate(bodies) if i not in skip))

    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        saved = dict(zip(rows, pool.map(without, rows)))
    print(f'{"code by folder":<16} {"functions":>9} {"bytes":>9} {"share":>6} {"brotli saved":>12}')
    for row in sorted(rows, key=lambda r: -sum(len(bodies[i]) for i, _ in rows[r])):
        size = sum(len(bodies[i]) for i, _ in rows[row])
        print(f'{row:<16} {len(rows[row]):>9} {size:>9} {100 * size / len(code):>5.1f}% {saved[row]:>12}')
    print(f'{"code section":<16} {len(bodies):>9} {len(code):>9} {"":>6} {whole:>12} (compressed whole)')

    if args.top:
        print(f'\nthe {args.top} largest functions')
        ranked = sorted(((len(bodies[i]), row, name) for row in rows for i, name in rows[row]), reverse=True)
        for size, row, name in ranked[:args.top]:
            print(f'{size:>8} {row:<14} {name[:150]}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
