// The web build in a real browser: Debian's Chromium, headless, as a phone
// (390x844 CSS pixels at device scale 2, touch). Serve build/web/site first.
//   node web_test.mjs --url http://127.0.0.1:PORT/ [--shots DIR]
// Prints one line per check and "N passed, N failed" last; exits non-zero
// when a check fails.
//
// The engine is observed through the web build's diagnostic hook,
// Module.tilepathProbe (src/engine/web/web_probe.hpp). It is read with CDP's
// Runtime.evaluate without a user gesture: Playwright's own evaluate counts
// as one, which would let sound start before the first real touch.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';

const VIEWPORT = { width: 390, height: 844 };
const SCALE = 2;
const SKY = [140, 184, 219]; // the placeholder camera's background
const PAGE_BACKGROUND = [0x15, 0x18, 0x1c]; // web/tilepath.css
const STEP_TIMEOUT_MS = 30000;
const WHOLE_RUN_TIMEOUT_MS = 240000;

// --- command line ---
function usage(message) {
  process.stderr.write(`web_test: ${message}\nusage: node web_test.mjs --url URL [--shots DIR]\n`);
  process.exit(2);
}
const options = { url: null, shots: null };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i];
  const value = process.argv[i + 1];
  if (name !== '--url' && name !== '--shots') usage(`unknown option ${name}`);
  if (!value) usage(`${name} needs a value`);
  options[name.slice(2)] = value;
}
if (!options.url) usage('--url is missing');

// --- reporting ---
let passed = 0;
let failed = 0;
function report(name, problems) {
  if (problems.length === 0) {
    passed++;
    console.log(`ok    ${name}`);
  } else {
    failed++;
    console.log(`FAIL  ${name}`);
    for (const problem of problems) console.log(`        ${problem}`);
  }
}
function finish() {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}
// Nothing may hang: a run that takes far too long fails as a whole.
const watchdog = setTimeout(() => {
  failed++;
  console.log(`FAIL  the browser test did not finish within ${WHOLE_RUN_TIMEOUT_MS / 1000} s`);
  finish();
}, WHOLE_RUN_TIMEOUT_MS);

// Whatever goes wrong, the summary line still comes last.
process.on('unhandledRejection', (error) => {
  report('the browser test ran', [String(error && error.stack ? error.stack : error)]);
  finish();
});

// Runs one check; `body` returns a list of problems (empty: passed) or
// throws. A check that throws stops the checks that depend on the page.
async function check(name, body) {
  try {
    const problems = await body();
    report(name, problems);
    return problems.length === 0;
  } catch (error) {
    report(name, [String(error && error.stack ? error.stack.split('\n').slice(0, 3).join(' | ') : error)]);
    return false;
  }
}

// --- helpers ---
const near = (a, b, tolerance) => Math.abs(a - b) <= tolerance;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The CSS pixel (x, y) from the top left as the engine sees it: the centre of
// that CSS pixel in drawing-buffer pixels, y up.
function enginePoint(x, y, heightCss = VIEWPORT.height) {
  return { x: (x + 0.5) * SCALE, y: heightCss * SCALE - (y + 0.5) * SCALE };
}

class Page {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }

  // Reads the page without a user gesture.
  async evaluate(expression) {
    const result = await this.cdp.send('Runtime.evaluate', {
      expression,
      returnByValue: true,
      awaitPromise: true,
      userGesture: false,
    });
    if (result.exceptionDetails) {
      throw new Error(`page: ${result.exceptionDetails.exception?.description ?? result.exceptionDetails.text}`);
    }
    return result.result.value;
  }

  async probe() {
    return JSON.parse(await this.evaluate('JSON.stringify(Module.tilepathProbe.state())'));
  }

  async waitFor(what, predicate, timeoutMs = STEP_TIMEOUT_MS) {
    const end = Date.now() + timeoutMs;
    let state;
    for (;;) {
      state = await this.probe();
      if (predicate(state)) return state;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(state)}`);
      await sleep(20);
    }
  }

  // Lets the engine run `count` more frames, so that input sent before has
  // been seen.
  async frames(count = 3) {
    const start = (await this.probe()).frame;
    return this.waitFor(`${count} frames`, (state) => state.frame >= start + count);
  }

  async touch(type, points) {
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }
}

// The touches the engine saw, per finger, in order.
function byFinger(state) {
  const fingers = new Map();
  for (const record of state.touches) {
    if (!fingers.has(record.id)) fingers.set(record.id, []);
    fingers.get(record.id).push(record);
  }
  return fingers;
}

// Checks one finger's record: began at `from`, moved along, ended (or was
// cancelled) at `to`.
function checkStroke(label, records, from, to, last = 'ended') {
  const problems = [];
  if (!records || records.length < 3) return [`${label}: expected began, moves and ${last}; got ${JSON.stringify(records)}`];
  const phases = records.map((r) => r.phase);
  if (phases[0] !== 'began') problems.push(`${label}: first phase ${phases[0]}, not began`);
  if (phases.at(-1) !== last) problems.push(`${label}: last phase ${phases.at(-1)}, not ${last}`);
  const middle = phases.slice(1, -1);
  if (middle.length === 0 || middle.some((p) => p !== 'moved')) {
    problems.push(`${label}: between began and ${last} only moves expected; got ${phases.join(',')}`);
  }
  const first = records[0];
  if (!near(first.x, from.x, 0.01) || !near(first.y, from.y, 0.01)) {
    problems.push(`${label}: began at (${first.x}, ${first.y}), expected (${from.x}, ${from.y})`);
  }
  const end = records.at(-1);
  if (to && (!near(end.x, to.x, 0.01) || !near(end.y, to.y, 0.01))) {
    problems.push(`${label}: ${last} at (${end.x}, ${end.y}), expected (${to.x}, ${to.y})`);
  }
  for (let i = 1; i < records.length; i++) {
    if (records[i].frame <= records[i - 1].frame) problems.push(`${label}: two phases in frame ${records[i].frame}`);
  }
  return problems;
}

// Colour classes of a screenshot of the placeholder scene.
function analyse(png) {
  const { width, height, data } = png;
  const classes = { sky: [], ground: [], red: [], blue: [], page: [] };
  const add = (name, x, y) => {
    const c = classes[name];
    c.count = (c.count ?? 0) + 1;
    c.sumX = (c.sumX ?? 0) + x;
    c.sumY = (c.sumY ?? 0) + y;
  };
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
      if (near(r, SKY[0], 6) && near(g, SKY[1], 6) && near(b, SKY[2], 6)) add('sky', x, y);
      else if (near(r, PAGE_BACKGROUND[0], 4) && near(g, PAGE_BACKGROUND[1], 4) && near(b, PAGE_BACKGROUND[2], 4)) {
        add('page', x, y);
      } else if (r > 150 && g < 80 && b < 80) add('red', x, y);
      else if (b > 150 && r < 80 && g < 110) add('blue', x, y);
      else if (near(r, g, 8) && b < r && r > 60 && r < 200) add('ground', x, y);
    }
  }
  const summary = {};
  for (const [name, c] of Object.entries(classes)) {
    const count = c.count ?? 0;
    summary[name] = {
      share: count / (width * height),
      x: count ? c.sumX / count / width : NaN,
      y: count ? c.sumY / count / height : NaN,
    };
  }
  return summary;
}

// Problems with a screenshot that should show the placeholder scene filling
// a `size` (CSS pixels) viewport at device scale 2.
function checkScene(png, size) {
  const problems = [];
  if (png.width !== size.width * SCALE || png.height !== size.height * SCALE) {
    problems.push(`screenshot is ${png.width}x${png.height}, expected ${size.width * SCALE}x${size.height * SCALE}`);
    return problems;
  }
  const s = analyse(png);
  const pct = (v) => `${(v * 100).toFixed(1)}%`;
  if (s.page.share > 0) problems.push(`${pct(s.page.share)} of the viewport shows the page, not the game`);
  if (s.sky.share < 0.05) problems.push(`sky covers only ${pct(s.sky.share)}`);
  if (s.ground.share < 0.2) problems.push(`ground covers only ${pct(s.ground.share)}`);
  if (!(s.sky.y < s.ground.y)) problems.push(`sky (at ${s.sky.y.toFixed(2)}) is not above the ground (${s.ground.y.toFixed(2)})`);
  if (s.red.share < 0.005 || s.blue.share < 0.005) {
    problems.push(`boxes missing: red ${pct(s.red.share)}, blue ${pct(s.blue.share)}`);
  } else if (!(s.red.x < 0.5 && s.blue.x > 0.5)) {
    problems.push(`red box at x ${s.red.x.toFixed(2)}, blue at ${s.blue.x.toFixed(2)}: the picture is mirrored`);
  }
  return problems;
}

function chromiumOnPath() {
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('chromium is not on PATH (apt-get install chromium)');
  }
}

// A fresh headless Chromium (Playwright gives it a new profile of its own).
function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: chromiumOnPath(),
    headless: true,
    timeout: STEP_TIMEOUT_MS,
    args: [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...extraArgs,
    ],
  });
}
const PHONE = { viewport: VIEWPORT, deviceScaleFactor: SCALE, isMobile: true, hasTouch: true };

// A browser without WebGL 2 gets one clear sentence on the page, and no
// crash.
async function withoutWebgl() {
  const browser = await launch(['--disable-webgl']);
  try {
    const tab = await (await browser.newContext(PHONE)).newPage();
    const errors = [];
    tab.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
    await tab.goto(options.url, { waitUntil: 'load' });
    await tab.waitForFunction(() => !/Loading/.test(document.getElementById('message').textContent), null, {
      timeout: STEP_TIMEOUT_MS,
    });
    const message = await tab.textContent('#message');
    const problems = [...errors];
    if (!/WebGL 2/.test(message)) problems.push(`the page says "${message}"`);
    return problems;
  } finally {
    await browser.close().catch(() => {});
  }
}

// --- the checks ---
async function main() {
  if (options.shots) mkdirSync(options.shots, { recursive: true });
  const saveShot = (name, buffer) => {
    if (options.shots) writeFileSync(join(options.shots, name), buffer);
  };

  const browser = await launch();
  try {
    const context = await browser.newContext(PHONE);
    const tab = await context.newPage();
    tab.setDefaultTimeout(STEP_TIMEOUT_MS);
    const errors = [];
    tab.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
    tab.on('crash', () => errors.push('the page crashed'));
    tab.on('console', (message) => {
      if (message.type() === 'error') errors.push(`console error: ${message.text()}`);
    });
    tab.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
    const page = new Page(tab, await context.newCDPSession(tab));

    const load = async () => {
      const running = tab.waitForEvent('console', {
        predicate: (message) => message.text() === 'tilepath: running',
        timeout: STEP_TIMEOUT_MS,
      });
      running.catch(() => {}); // awaited below, unless the page does not load
      const response = await tab.goto(options.url, { waitUntil: 'load' });
      if (!response || !response.ok()) throw new Error(`${options.url} answered ${response && response.status()}`);
      await running;
    };

    const started = await check('the game starts without page errors, silent until touched', async () => {
      await load();
      const state = await page.frames(10);
      const problems = [...errors];
      if (!state.running) problems.push('no engine is running');
      if (state.audio !== 'closed') problems.push(`sound is ${state.audio} before any gesture`);
      return problems;
    });
    if (!started) return;

    await check('the canvas fills the viewport at device scale 2', async () => {
      const state = await page.probe();
      const css = await page.evaluate(
        'JSON.stringify((r => [r.width, r.height])(document.getElementById("canvas").getBoundingClientRect()))',
      );
      const problems = [];
      if (css !== JSON.stringify([VIEWPORT.width, VIEWPORT.height])) problems.push(`canvas is ${css} CSS pixels`);
      const want = [VIEWPORT.width * SCALE, VIEWPORT.height * SCALE];
      if (JSON.stringify(state.size) !== JSON.stringify(want)) {
        problems.push(`drawing buffer is ${state.size}, expected ${want}`);
      }
      return problems;
    });

    await check('WebGL 2 draws the placeholder scene', async () => {
      const shot = await tab.screenshot();
      saveShot('portrait.png', shot);
      return checkScene(PNG.sync.read(shot), VIEWPORT);
    });

    await check('a touch swipe reaches the engine as one touch: began, moved, ended', async () => {
      await page.evaluate('Module.tilepathProbe.clear()');
      const from = { x: 100, y: 600 };
      const to = { x: 300, y: 560 };
      await page.touch('touchStart', [{ x: from.x, y: from.y, id: 1 }]);
      await page.frames(2);
      // Sound must not start on a touch start: the browser would keep it
      // suspended.
      const beforeEnd = await page.probe();
      for (let step = 1; step <= 5; step++) {
        const x = from.x + ((to.x - from.x) * step) / 5;
        const y = from.y + ((to.y - from.y) * step) / 5;
        await page.touch('touchMove', [{ x, y, id: 1 }]);
        await page.frames(1);
      }
      await page.touch('touchEnd', []);
      const state = await page.frames(3);
      const fingers = byFinger(state);
      const problems = [];
      if (beforeEnd.audio !== 'closed') problems.push(`sound is ${beforeEnd.audio} after a touch start`);
      if (fingers.size !== 1) return [...problems, `expected one finger, saw ${JSON.stringify(state.touches)}`];
      const [[id, records]] = fingers;
      if (id === -1) problems.push('the touch came as the mouse');
      problems.push(...checkStroke('finger', records, enginePoint(from.x, from.y), enginePoint(to.x, to.y)));
      const moves = records.filter((r) => r.phase === 'moved');
      for (let i = 1; i < moves.length; i++) {
        if (!(moves[i].x > moves[i - 1].x && moves[i].y > moves[i - 1].y)) {
          problems.push(`moves do not follow the finger right and up: ${JSON.stringify(moves)}`);
          break;
        }
      }
      return problems;
    });

    await check('sound starts on the touch end', async () => {
      const state = await page.waitFor('running sound', (s) => s.audio === 'running', 5000).catch(() => null);
      const last = state ?? (await page.probe());
      const problems = [];
      if (last.audio !== 'running') problems.push(`sound is ${last.audio}`);
      if (last.audioOpenedBy !== 'touchend') problems.push(`sound was opened by "${last.audioOpenedBy}"`);
      return problems;
    });

    await check('two fingers: separate touches; a cancelled one ends as canceled', async () => {
      await page.evaluate('Module.tilepathProbe.clear()');
      const a = { x: 80, y: 200 };
      const b = { x: 300, y: 700 };
      await page.touch('touchStart', [{ ...a, id: 1 }]);
      await page.frames(1);
      await page.touch('touchStart', [
        { ...a, id: 1 },
        { ...b, id: 2 },
      ]);
      await page.frames(1);
      await page.touch('touchMove', [
        { x: a.x + 20, y: a.y, id: 1 },
        { x: b.x, y: b.y - 30, id: 2 },
      ]);
      await page.frames(1);
      // CDP lifts the fingers a touch end lists.
      await page.touch('touchEnd', [{ x: a.x + 20, y: a.y, id: 1 }]);
      await page.frames(1);
      await page.touch('touchMove', [{ x: b.x, y: b.y - 60, id: 2 }]);
      await page.frames(1);
      await page.touch('touchCancel', []);
      const state = await page.frames(3);
      const fingers = [...byFinger(state).values()];
      if (fingers.length !== 2) return [`expected two fingers, saw ${JSON.stringify(state.touches)}`];
      const [first, second] = fingers[0][0].x < fingers[1][0].x ? fingers : [fingers[1], fingers[0]];
      return [
        ...checkStroke('first finger', first, enginePoint(a.x, a.y), enginePoint(a.x + 20, a.y)),
        ...checkStroke('second finger', second, enginePoint(b.x, b.y), null, 'canceled'),
      ];
    });

    await check('a mouse drag is a touch too', async () => {
      await page.evaluate('Module.tilepathProbe.clear()');
      await tab.mouse.move(50, 100);
      await tab.mouse.down();
      await page.frames(1);
      for (let step = 1; step <= 4; step++) {
        await tab.mouse.move(50 + step * 25, 100);
        await page.frames(1);
      }
      await tab.mouse.up();
      const state = await page.frames(3);
      const fingers = byFinger(state);
      if (fingers.size !== 1 || !fingers.has(-1)) return [`expected the mouse as finger -1, saw ${JSON.stringify(state.touches)}`];
      return checkStroke('mouse', fingers.get(-1), enginePoint(50, 100), enginePoint(150, 100));
    });

    await check('the page does not scroll, zoom or select text', async () => {
      // A long vertical swipe and a double tap, which would scroll or zoom a
      // normal page.
      await page.touch('touchStart', [{ x: 200, y: 700, id: 5 }]);
      for (let y = 650; y >= 100; y -= 50) await page.touch('touchMove', [{ x: 200, y, id: 5 }]);
      await page.touch('touchEnd', []);
      for (let i = 0; i < 2; i++) {
        await page.touch('touchStart', [{ x: 200, y: 400, id: 6 }]);
        await page.touch('touchEnd', []);
      }
      await page.frames(3);
      const view = JSON.parse(
        await page.evaluate(
          'JSON.stringify({x: scrollX, y: scrollY, scale: visualViewport.scale, selection: String(getSelection()),' +
            ' action: getComputedStyle(document.getElementById("canvas")).touchAction})',
        ),
      );
      const problems = [];
      if (view.x !== 0 || view.y !== 0) problems.push(`page scrolled to ${view.x}, ${view.y}`);
      if (view.scale !== 1) problems.push(`page zoomed to ${view.scale}`);
      if (view.selection !== '') problems.push(`text selected: "${view.selection}"`);
      if (view.action !== 'none') problems.push(`canvas touch-action is ${view.action}`);
      return problems;
    });

    await check('key presses arrive: arrows, Escape, Space, WASD; other keys stay the browser\'s', async () => {
      await page.evaluate('Module.tilepathProbe.clear()');
      const presses = [
        ['ArrowUp', 'Up'],
        ['ArrowDown', 'Down'],
        ['x', null],
        ['ArrowLeft', 'Left'],
        ['ArrowRight', 'Right'],
        ['Escape', 'Escape'],
        ['Space', 'Space'],
        ['Enter', null],
        ['w', 'W'],
        ['a', 'A'],
        ['s', 'S'],
        ['d', 'D'],
      ];
      for (const [key] of presses) {
        await tab.keyboard.press(key);
        await page.frames(1);
      }
      const state = await page.frames(2);
      const expected = presses.map(([, name]) => name).filter(Boolean);
      return JSON.stringify(state.keys) === JSON.stringify(expected)
        ? []
        : [`keys seen ${JSON.stringify(state.keys)}, expected ${JSON.stringify(expected)}`];
    });

    await check('the canvas follows a rotation to landscape', async () => {
      const landscape = { width: VIEWPORT.height, height: VIEWPORT.width };
      await tab.setViewportSize(landscape);
      const want = [landscape.width * SCALE, landscape.height * SCALE];
      await page.waitFor(`a ${want} drawing buffer`, (s) => JSON.stringify(s.size) === JSON.stringify(want));
      await page.frames(3);
      const shot = await tab.screenshot();
      saveShot('landscape.png', shot);
      const problems = checkScene(PNG.sync.read(shot), landscape);
      // And a touch lands where it is, in the new orientation.
      await page.evaluate('Module.tilepathProbe.clear()');
      await page.touch('touchStart', [{ x: 700, y: 100, id: 1 }]);
      await page.touch('touchEnd', []);
      const state = await page.frames(3);
      const began = state.touches.find((t) => t.phase === 'began');
      const at = enginePoint(700, 100, landscape.height);
      if (!began || !near(began.x, at.x, 0.01) || !near(began.y, at.y, 0.01)) {
        problems.push(`a touch at (700, 100) reached the engine as ${JSON.stringify(began)}, expected ${JSON.stringify(at)}`);
      }
      await tab.setViewportSize(VIEWPORT);
      return problems;
    });

    await check('a preference survives a page reload (IndexedDB)', async () => {
      const key = 'webTest.value';
      const problems = [];
      const before = await page.evaluate(`Module.tilepathProbe.getPref(${JSON.stringify(key)})`);
      if (before !== null) problems.push(`a fresh profile already has ${key} = ${before}`);
      const synced = (await page.probe()).data.syncs;
      if (!(await page.evaluate(`Module.tilepathProbe.setPref(${JSON.stringify(key)}, 4242)`))) {
        return [...problems, 'the preference could not be set'];
      }
      const state = await page.waitFor('the data folder to reach IndexedDB', (s) => s.data.syncs > synced && !s.data.syncing);
      if (!state.data.persistent) problems.push('the data folder is not persistent');
      const files = await page.evaluate('JSON.stringify(FS.readdir("/data"))').catch(() => null);
      if (files && JSON.parse(files).some((f) => f.endsWith('.tmp'))) problems.push(`a temporary file was left: ${files}`);
      await load();
      const after = await page.evaluate(`Module.tilepathProbe.getPref(${JSON.stringify(key)})`);
      if (after !== 4242) problems.push(`after the reload ${key} is ${after}, expected 4242`);
      return problems;
    });

    await check('no page errors in the whole run', async () => errors);
  } finally {
    await browser.close().catch(() => {});
  }
  await check('without WebGL 2 the page says so', withoutWebgl);
}

main()
  .catch((error) => report('the browser test ran', [String(error && error.stack ? error.stack : error)]))
  .finally(() => {
    clearTimeout(watchdog);
    finish();
  });
