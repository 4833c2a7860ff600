#!/usr/bin/python3
"""The characters the game can draw, and the font cut down to them.

The game's texts come from two places: string literals in the C++ sources
(labels, the HUD, messages) and the texts of the content's JSON files (level
and world names, tips, pages). Both are gathered here, whatever file they are
in, together with every printable ASCII character (numbers, scores and
percentages are put together while the game runs).

  font-subset.py chars   --src DIR --content DIR          list them, one line
  font-subset.py subset  --src DIR --content DIR --font IN.ttf --out OUT.ttf
  font-subset.py check   --src DIR --content DIR --font FONT.ttf

`subset` writes a font with only those glyphs (pyftsubset, no hinting: the
game's rasteriser does not use it; kerning kept). `check` fails, naming the
file that uses it, for every gathered character FONT has no glyph for.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

SOURCE_SUFFIXES = ('.cpp', '.hpp', '.h', '.cc')
# Characters every text needs and that runtime-made text is built from.
ALWAYS = ''.join(chr(c) for c in range(0x20, 0x7F))

_ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '0': '\0', 'a': '\a', 'b': '\b', 'f': '\f', 'v': '\v',
            '\\': '\\', '"': '"', "'": "'", '?': '?'}


def _unescape(body):
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c != '\\' or i + 1 == len(body):
            out.append(c)
            i += 1
            continue
        e = body[i + 1]
        if e == 'u' or e == 'U':
            width = 4 if e == 'u' else 8
            out.append(chr(int(body[i + 2:i + 2 + width], 16)))
            i += 2 + width
        elif e == 'x':
            m = re.match(r'[0-9a-fA-F]+', body[i + 2:])
            # \xNN in a narrow literal is one byte of UTF-8: not a character
            # on its own, so it adds nothing.
            i += 2 + (len(m.group(0)) if m else 0)
        elif e in '01234567':
            m = re.match(r'[0-7]{1,3}', body[i + 1:])
            i += 1 + len(m.group(0))
        else:
            out.append(_ESCAPES.get(e, e))
            i += 2
    return ''.join(out)


_TOKEN = re.compile(
    r'//[^\n]*'                                   # line comment
    r'|/\*.*?\*/'                                 # block comment
    r'|(?:u8|u|U|L)?R"(?P<delim>[^()\\\s]{0,16})\((?P<raw>.*?)\)(?P=delim)"'  # raw string
    r"|(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*'"          # character literal
    r'|(?:u8|u|U|L)?"(?P<str>(?:\\.|[^"\\\n])*)"',  # string literal
    re.S)


def source_strings(text):
    """The string literals of one C++ source, escapes decoded."""
    for m in _TOKEN.finditer(text):
        if m.group('raw') is not None:
            yield m.group('raw')
        elif m.group('str') is not None:
            yield _unescape(m.group('str'))


def json_strings(value):
    """Every string in a JSON document: values and keys (names such as a
    world's are sometimes keys)."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for item in value:
            yield from json_strings(item)
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from json_strings(item)


_JSON_COMMENT = re.compile(r'"(?:\\.|[^"\\])*"|//[^\n]*|/\*.*?\*/', re.S)


def load_json(text):
    """A content file's JSON; level files may carry // and /* */ comments."""
    return json.loads(_JSON_COMMENT.sub(lambda m: m.group(0) if m.group(0).startswith('"') else ' ', text))


def _files(folder, suffixes):
    for base, dirs, names in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if not d.startswith('.') and d != 'node_modules')
        for name in sorted(names):
            if name.endswith(suffixes):
                yield os.path.join(base, name)


def gather(src, content):
    """Maps every character the game may draw to the first file using it."""
    used = {c: '(always: printable ASCII)' for c in ALWAYS}

    def add(text, where):
        for c in text:
            if c.isprintable() and c not in used:
                used[c] = where

    for path in _files(src, SOURCE_SUFFIXES):
        with open(path, encoding='utf-8') as f:
            for s in source_strings(f.read()):
                add(s, path)
    for path in _files(content, ('.json',)):
        with open(path, encoding='utf-8') as f:
            try:
                document = load_json(f.read())
            except ValueError as error:
                raise SystemExit(f'font-subset: {path} is not JSON: {error}')
        for s in json_strings(document):
            add(s, path)
    return used


def font_characters(font_path):
    from fontTools.ttLib import TTFont  # python3-fonttools

    with TTFont(font_path, lazy=True) as font:
        return set(chr(c) for c in font.getBestCmap())


def missing(used, font_path):
    """(character, file) for every gathered character the font lacks, except
    spaces, which draw nothing whatever the font has."""
    have = font_characters(font_path)
    return sorted((c, where) for c, where in used.items() if c not in have and not c.isspace())


def describe(c):
    return f'U+{ord(c):04X} "{c}"'


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('command', choices=['chars', 'subset', 'check'])
    parser.add_argument('--src', required=True)
    parser.add_argument('--content', required=True)
    parser.add_argument('--font')
    parser.add_argument('--out')
    args = parser.parse_args()
    for folder in (args.src, args.content):
        if not os.path.isdir(folder):
            parser.error(f'no folder {folder}')
    if args.command != 'chars' and not (args.font and os.path.isfile(args.font)):
        parser.error(f'{args.command} needs --font FILE, an existing font')
    used = gather(args.src, args.content)

    if args.command == 'chars':
        print(''.join(sorted(used)))
        return 0
    if args.command == 'check':
        gaps = missing(used, args.font)
        for c, where in gaps:
            print(f'font-subset: {args.font} has no glyph for {describe(c)}, used in {where}', file=sys.stderr)
        if not gaps:
            print(f'font-subset: {args.font} draws all {len(used)} characters the game uses')
        return 1 if gaps else 0

    if not args.out:
        parser.error('subset needs --out FILE')
    # A character the full font lacks cannot be in the subset either: said
    # here, where it is plain, and by `check` in the tests.
    for c, where in missing(used, args.font):
        print(f'font-subset: warning: the font has no glyph for {describe(c)}, used in {where}', file=sys.stderr)
    with tempfile.NamedTemporaryFile('w', encoding='utf-8', suffix='.txt', delete=False) as f:
        f.write(''.join(sorted(used)))
        text_file = f.name
    try:
        out_dir = os.path.dirname(os.path.abspath(args.out))
        os.makedirs(out_dir, exist_ok=True)
        partial = args.out + '.part'
        # pyftsubset, run as the module it is, with this Python's fontTools.
        subprocess.run([sys.executable, '-m', 'fontTools.subset', args.font, f'--text-file={text_file}', f'--output-file={partial}',
                        '--no-hinting', '--desubroutinize', '--layout-features=kern', '--legacy-kern',
                        '--notdef-outline', '--name-IDs=*', '--name-languages=*'], check=True)
        os.replace(partial, args.out)
    except (OSError, subprocess.CalledProcessError) as error:
        print(f'font-subset: pyftsubset failed: {error}', file=sys.stderr)
        return 1
    finally:
        os.unlink(text_file)
    return 0


if __name__ == '__main__':
    sys.exit(main())
