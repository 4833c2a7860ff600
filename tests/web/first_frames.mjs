// Which functions of the deferred folders (cmake/Web.cmake) the first menu
// frames run: the list scripts/wasm-defer.py keeps in the wasm loaded first
// (cmake/web/first-frames.txt). It plays each program's instrumented module
// (build/web/program*/tilepath.instrumented.wasm: the shipped one and the
// test's, whose functions the linker folds a little differently) in
// headless Chromium for a few seconds of the menu at rest and reads back
// which functions ran. Run it after a change that makes the browser test say
// "deferred code needed before it came", then build again.
//   node first_frames.mjs [--build build/web] [--out cmake/web/first-frames.txt]
import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

const REPO = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const args = { build: join(REPO, 'build', 'web'), out: join(REPO, 'cmake', 'web', 'first-frames.txt') };
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const REST_MS = 5000;

// A function's line in the list (scripts/wasm-defer.py: name_key).
const key = (name) => createHash('sha256').update(name, 'utf8').digest('hex').slice(0, 12);

// The names of the functions of `program`'s deferred folders (and of those
// kept already) that ran.
async function firstFrames(program, kept) {
const scratch = mkdtempSync(join(tmpdir(), 'tilepath-first-frames-'));
let server = null;
try {
  // A site whose program records which functions run.
  const files = join(scratch, 'program');
  execFileSync('mkdir', ['-p', files]);
  for (const name of readdirSync(program)) copyFileSync(join(program, name), join(files, name));
  copyFileSync(join(program, 'tilepath.instrumented.wasm'), join(files, 'tilepath.wasm'));
  execFileSync('/usr/bin/python3', [join(REPO, 'scripts', 'web-site.py'), '--program', files, '--page', join(REPO, 'web'),
    '--out', join(scratch, 'site')]);
  server = spawn('node', [join(REPO, 'scripts', 'web-server.mjs'), '--root', join(scratch, 'site'), '--port', '0']);
  const url = await new Promise((resolve) => server.stdout.once('data', (d) => resolve(String(d).trim())));

  const browser = await chromium.launch({
    executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
    headless: true,
    args: ['--headless', '--disable-gpu'],
  });
  let profile;
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const tab = await context.newPage();
    // The deferred code must not join: its functions would run uncounted.
    await tab.route('**/tilepath.deferred.*', (route) => route.abort());
    await tab.goto(url);
    await tab.waitForEvent('console', { predicate: (m) => m.text() === 'tilepath: running', timeout: 30000 });
    await tab.waitForTimeout(REST_MS);
    profile = Buffer.from(await tab.evaluate(() => {
      const size = 1 << 20;
      const at = Module._malloc(size);
      return Array.from(Module.HEAPU8.subarray(at, at + Module.asm.__write_profile(at, size)));
    }));
  } finally {
    await browser.close();
  }

  // The profile: 8 bytes of the module's hash, then per defined function a
  // 32-bit number, 0 when it never ran.
  // (tilepath.functions.txt: the name of each, in order).
  const names = readFileSync(join(program, 'tilepath.functions.txt'), 'utf8').split('\n');
  const ran = new Set();
  for (let i = 0; 8 + 4 * i < profile.length; i++) {
    if (profile.readUInt32LE(8 + 4 * i) !== 0) ran.add(names[i]);
  }
  // Of those, the ones now deferred and the ones kept already.
  const deferred = readFileSync(join(program, 'tilepath.deferred.txt'), 'utf8').split('\n');
  console.log(`${program}: ${ran.size} functions ran`);
  const ranKeys = new Set([...ran].map(key));
  return [...deferred.filter((name) => ran.has(name)).map(key), ...kept.filter((k) => ranKeys.has(k))];
} finally {
  if (server) server.kill();
  rmSync(scratch, { recursive: true, force: true });
}
}

let kept = [];
try {
  kept = readFileSync(args.out, 'utf8').split('\n').filter((l) => l && !l.startsWith('#'));
} catch {
  // no list yet
}
const keep = new Set();
for (const program of ['program', 'program-test']) {
  for (const name of await firstFrames(join(args.build, program), kept)) keep.add(name);
}
writeFileSync(args.out, `# What the first menu frames run of the deferred folders (tests/web/first_frames.mjs):\n# the SHA-256 of each one's name, its first 12 hex digits.\n${[...keep].sort().join('\n')}\n`);
console.log(`${keep.size} functions of the deferred folders kept in ${args.out}`);
