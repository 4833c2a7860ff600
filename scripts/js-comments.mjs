// Prints a script without its comments and blank lines (acorn finds them, so
// that nothing in a string or a regular expression is taken for one).
//   node js-comments.mjs FILE
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

// Debian's acorn (node-acorn, which emscripten uses too).
const acorn = createRequire(import.meta.url)('/usr/share/nodejs/acorn');

const source = readFileSync(process.argv[2], 'utf8');
const comments = [];
acorn.parse(source, { ecmaVersion: 2020, onComment: (block, text, start, end) => comments.push([start, end]) });
let out = '';
let at = 0;
for (const [start, end] of comments) {
  out += source.slice(at, start);
  at = end;
}
out += source.slice(at);
process.stdout.write(`${out.split('\n').map((line) => line.trimEnd()).filter((line) => line !== '').join('\n')}\n`);
