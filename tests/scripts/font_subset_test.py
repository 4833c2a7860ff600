#!/usr/bin/python3
"""scripts/font-subset.py: the web build's font holds a glyph for every
character the game can draw, gathered from the sources and the content as
they are, whatever file a text is added in.

  font_subset_test.py REPO
"""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..'))
SCRIPT = os.path.join(REPO, 'scripts', 'font-subset.py')
FONT = os.path.join(REPO, 'content', 'fonts', 'DejaVuSans.ttf')

spec = importlib.util.spec_from_file_location('font_subset', SCRIPT)
font_subset = importlib.util.module_from_spec(spec)
spec.loader.exec_module(font_subset)


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


def write(folder, name, text):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)
    return path


class FontSubset(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.out = os.path.join(self.tmp.name, 'subset.ttf')

    def tearDown(self):
        self.tmp.cleanup()

    def subset(self, src, content):
        done = run('subset', '--src', src, '--content', content, '--font', FONT, '--out', self.out)
        self.assertEqual(done.returncode, 0, done.stderr)
        return font_subset.font_characters(self.out)

    def test_the_games_own_texts_are_all_in_its_subset(self):
        src, content = os.path.join(REPO, 'src'), os.path.join(REPO, 'content')
        have = self.subset(src, content)
        done = run('check', '--src', src, '--content', content, '--font', self.out)
        self.assertEqual(done.returncode, 0, done.stderr)
        # The texts of today need these; glyphs nothing uses are left out.
        for c in '0123456789%∞' + font_subset.ALWAYS.strip():
            self.assertIn(c, have)
        self.assertNotIn('Ж', have)
        self.assertLess(os.path.getsize(self.out), os.path.getsize(FONT) / 10)

    def test_texts_added_anywhere_in_the_sources_or_the_content_are_gathered(self):
        src = os.path.join(self.tmp.name, 'src')
        content = os.path.join(self.tmp.name, 'content')
        write(src, 'level/tips.cpp', '\n'.join([
            '// ß only in a comment',
            '/* and þ in a block comment */',
            'const char* kTip = "Slide → to the right";',
            'const char* kEscaped = "\\u2605 \\U000000e9 \\x41";',
            'const char* kRaw = R"page(How to play: ✓ "quoted")page";',
            "const char kQuote = '\"';  // not the start of a string",
            'const auto kWide = u8"≠";',
        ]))
        write(content, 'pages/how-to-play.json', '{"title": "Über", "lines": ["½ of a road", {"ñ": 1}]}')
        write(content, 'levels/w9/01.json', '// Swipe ↑: a level file may have comments, ø in one\n'
                                            '{"name": "Fjörd", "size": [2, 2]}')
        used = font_subset.gather(src, content)
        for c in '→★éA✓"≠Ü½ñö':
            self.assertTrue(c in used, f'{c} is not gathered')
        for c in 'ßþø↑':
            self.assertFalse(c in used, f'{c} is gathered from a comment')
        self.assertTrue(used['→'].endswith('tips.cpp'))
        self.assertTrue(used['½'].endswith('how-to-play.json'))
        have = self.subset(src, content)
        for c in '→★é✓≠Ü½ñö':
            self.assertIn(c, have)
        done = run('check', '--src', src, '--content', content, '--font', self.out)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_a_character_the_font_lacks_fails_the_check_naming_its_file(self):
        src = os.path.join(self.tmp.name, 'src')
        content = os.path.join(self.tmp.name, 'content')
        write(src, 'menu/labels.cpp', 'const char* kName = "Menu";')
        tip = write(content, 'tips.json', '{"tips": ["Roads meet 漢"]}')
        self.subset(src, content)
        done = run('check', '--src', src, '--content', content, '--font', self.out)
        self.assertEqual(done.returncode, 1)
        self.assertIn('U+6F22', done.stderr)
        self.assertIn(tip, done.stderr)
        self.assertEqual(len(done.stderr.strip().splitlines()), 1, done.stderr)

    def test_bad_input_gets_one_message(self):
        content = os.path.join(self.tmp.name, 'content')
        write(content, 'broken.json', '{"name": ')
        cases = [
            (['check', '--src', REPO + '/no-such-folder', '--content', content, '--font', FONT], 'no folder'),
            (['check', '--src', content, '--content', content, '--font', self.out], 'needs --font'),
            (['chars', '--src', content, '--content', content], 'broken.json is not JSON'),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                done = run(*args)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(message, done.stderr)
                self.assertNotIn('Traceback', done.stderr)


if __name__ == '__main__':
    unittest.main()
