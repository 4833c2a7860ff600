// Prints a script minified by terser: compressed, without comments, its
// local names mangled.
//   NODE_PATH=/usr/share/nodejs node js-minify.mjs [--program] FILE
// With --program (emscripten's tilepath.js, a script of its own) the top
// level's names are mangled too, but for those read from outside it: the
// page (web/shell.js), the probe the browser test reads and the test's own
// evaluations. Measured on the shipped site (brotli, on the wire):
// tilepath.js 41.5 KB without it, 35.4 KB with its locals mangled, 32.8 KB
// with its top level too; shell.js 3.2 KB with its comments taken out,
// 2.7 KB minified.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

// Debian's terser (node-terser); what it requires in turn is found with
// NODE_PATH=/usr/share/nodejs, which scripts/web-site.py sets.
const { minify } = createRequire(import.meta.url)('/usr/share/nodejs/terser');

// The program's globals that the page and the browser test use by name.
const KEPT = ['Module', 'FS', 'tilepathData'];

const args = process.argv.slice(2);
const program = args[0] === '--program';
const source = readFileSync(program ? args[1] : args[0], 'utf8');
const result = await minify(source, {
  ecma: 2017,
  toplevel: program,
  compress: { passes: 2 },
  mangle: { reserved: KEPT },
  format: { comments: false },
});
process.stdout.write(`${result.code}\n`);
