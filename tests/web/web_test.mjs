// The web build in a real browser: Debian's Chromium, headless, as a phone
// (390x844 CSS pixels at device scale 2, touch). Serve build/web/site-test
// (the build with the probe) first, and build/web/site (the one to ship) for
// --shipped.
//   node web_test.mjs --url http://127.0.0.1:PORT/ [--shipped URL] [--shots DIR] [--tilepath BINARY]
// --shipped: the figures of the first and second visits are measured on it
// (without it, on --url, which holds the probe too).
// --tilepath is the desktop program: its solver gives the moves that solve the
// catalogue's first level, whatever that level is today. Prints one line per
// check and "N passed, N failed" last; exits non-zero when a check fails.
// The checks run in order, each on its own (tests/web/runner.mjs): most share
// one phone page, in which the game plays on from one check to the next.
//
// The engine is observed through the web build's diagnostic hook,
// Module.tilepathProbe (src/engine/web/web_probe.hpp). It is read with CDP's
// Runtime.evaluate without a user gesture: Playwright's own evaluate counts
// as one, which would let sound start before the first real touch. What the
// player does (taps, swipes, keys) goes in as real, trusted browser input.
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';

import { PROFILES, againstFloor, describe, floorPage, measure } from './figures.mjs';
import { addEditorChecks } from './editor_check.mjs';
import { Runner, fixture } from './runner.mjs';
import { storageChecks } from './storage_checks.mjs';
import { touchChecks } from './touch_checks.mjs';

const VIEWPORT = { width: 390, height: 844 };
const SCALE = 2;
const PAGE_BACKGROUND = [0x15, 0x18, 0x1c]; // web/tilepath.css
// The menu's colours (src/menu/menu_scene.cpp).
const MENU_BACKDROP = [33, 41, 56];
const COMPLETION_FILL = [92, 199, 115];
const OPEN_LEVEL = [74, 143, 227]; // the first world's tint
const GOLD = [255, 204, 38]; // a level's points
const BAR_BUTTON = [61, 74, 99];
const THEME = '#212938'; // the menu's backdrop: the manifest's colours and the loading screen
const REPO = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const SERVER = join(REPO, 'scripts', 'web-server.mjs');
// What may come over the network up to the first menu frame.
const FIRST_VISIT_BUDGET = 500e3;
const CONTENT_DIR = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'content');
const MENU_SCENE = 0;
const STEP_TIMEOUT_MS = 30000;
// Nothing may hang: a check that takes far too long fails, and so does a run.
const CHECK_TIMEOUT_MS = 180000;
const WHOLE_RUN_TIMEOUT_MS = 720000;

// --- command line ---
function usage(message) {
  process.stderr.write(
    `web_test: ${message}\nusage: node web_test.mjs --url URL [--shipped URL] [--shots DIR] [--tilepath BINARY]\n`,
  );
  process.exit(2);
}
const options = { url: null, shipped: null, shots: null, tilepath: null };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i];
  const value = process.argv[i + 1];
  if (!['--url', '--shipped', '--shots', '--tilepath'].includes(name)) usage(`unknown option ${name}`);
  if (!value) usage(`${name} needs a value`);
  options[name.slice(2)] = value;
}
if (!options.url) usage('--url is missing');

const runner = new Runner({ checkTimeoutMs: CHECK_TIMEOUT_MS, runTimeoutMs: WHOLE_RUN_TIMEOUT_MS });
const check = runner.check.bind(runner);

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

  // A finger's tap as the game's buttons want it: down for a few frames, up
  // where it went down.
  async tap({ x, y }) {
    await this.touch('touchStart', [{ x, y, id: 1 }]);
    await this.frames(2);
    await this.touch('touchEnd', []);
  }

  // A quick swipe: seen moving for a frame or two, then lifted.
  async swipe(from, to) {
    await this.touch('touchStart', [{ ...from, id: 1 }]);
    await this.frames(1);
    await this.touch('touchMove', [{ x: (from.x + to.x) / 2, y: (from.y + to.y) / 2, id: 1 }]);
    await this.frames(1);
    await this.touch('touchMove', [{ ...to, id: 1 }]);
    await this.frames(2);
    await this.touch('touchEnd', []);
    await this.frames(1);
  }

  // Waits for scene `index` to be on screen with no scene change under way.
  async sceneShown(index) {
    return this.waitFor(
      `scene ${index} on screen`,
      (s) => s.running && s.scene?.index === index && s.game && !s.game.changingScene,
    );
  }
}

// The hint button of a level just opened: a tap shows the arrow in the frames
// that follow it, pointing along the first move of the desktop solver's
// solution (the same solver), and the board is left as it was.
async function hintShowsItsArrow(page, level) {
  if (!level) return ['the level did not open'];
  const before = await page.waitFor('the board at rest', (s) => s.game.level && !s.game.level.boardMoving);
  if (!before.game.level.hint) return ['the probe shows no hint display'];
  if (before.game.level.hint.arrow) return ['the arrow shows before the tap'];
  // The button: centred, its middle 150 of the canvas's 1080 layout units
  // above the bottom.
  const unit = VIEWPORT.width / 1080;
  const at = { x: VIEWPORT.width / 2, y: VIEWPORT.height - 150 * unit };
  await page.touch('touchStart', [{ ...at, id: 1 }]);
  await page.frames(2);
  await page.touch('touchEnd', []);
  const lifted = (await page.probe()).frame;
  const state = await page.waitFor('the hint arrow', (s) => s.game.level?.hint?.arrow, 5000).catch(() => null);
  if (!state) return [`no arrow after the tap: ${JSON.stringify((await page.probe()).game.level)}`];
  const problems = [];
  // The touch end reaches the game in the frame after it was sent, the arrow
  // in that same frame.
  if (state.frame > lifted + 3) problems.push(`the arrow came ${state.frame - lifted} frames after the tap`);
  if (state.game.level.hint.shows !== level.solution[0]) {
    problems.push(`the hint shows ${state.game.level.hint.shows}, the solver's first move is ${level.solution[0]}`);
  }
  if (state.game.level.moves !== 0) problems.push(`the tap made ${state.game.level.moves} moves`);
  return problems;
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

// --- pictures ---
const matches = (data, i, colour, tolerance) =>
  near(data[i], colour[0], tolerance) && near(data[i + 1], colour[1], tolerance) && near(data[i + 2], colour[2], tolerance);

// The share of a screenshot's pixels near `colour` (within `box`, drawing
// buffer pixels, when given).
function colourShare(png, colour, tolerance = 8, box = null) {
  const { width, height, data } = png;
  const { x0, y0, x1, y1 } = box ?? { x0: 0, y0: 0, x1: width - 1, y1: height - 1 };
  let count = 0;
  let sumY = 0;
  for (let y = y0; y <= y1; y++) {
    for (let x = x0; x <= x1; x++) {
      if (matches(data, (y * width + x) * 4, colour, tolerance)) {
        count++;
        sumY += y;
      }
    }
  }
  const area = (x1 - x0 + 1) * (y1 - y0 + 1);
  return { share: count / area, y: count ? sumY / count / height : NaN };
}

// The colour that covers the most of a screenshot, exactly, and its share.
function largestColourShare(png) {
  const counts = new Map();
  const { data } = png;
  for (let i = 0; i < data.length; i += 4) {
    const key = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  let best = 0;
  let count = 0;
  for (const [key, n] of counts) {
    if (n > count) [best, count] = [key, n];
  }
  const colour = [best >> 16, (best >> 8) & 255, best & 255];
  return { colour, share: count / (png.width * png.height) };
}

// Boxes of one colour laid out in rows, as the menu's buttons are, in reading
// order (drawing-buffer pixels): runs of pixel rows that hold the colour make
// bands, and within a band, runs of columns that hold it make boxes. Boxes
// smaller than `minSize` are specks (edges, text), not buttons.
function findBoxes(png, colour, { tolerance = 8, minSize = 24 } = {}) {
  const { width, height, data } = png;
  const runs = (counts) => {
    const found = [];
    let start = -1;
    for (let i = 0; i <= counts.length; i++) {
      if (i < counts.length && counts[i] >= 4) {
        if (start < 0) start = i;
      } else if (start >= 0) {
        if (i - start >= minSize) found.push([start, i - 1]);
        start = -1;
      }
    }
    return found;
  };
  const rows = new Array(height).fill(0);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) if (matches(data, (y * width + x) * 4, colour, tolerance)) rows[y]++;
  }
  const boxes = [];
  for (const [y0, y1] of runs(rows)) {
    const columns = new Array(width).fill(0);
    for (let y = y0; y <= y1; y++) {
      for (let x = 0; x < width; x++) if (matches(data, (y * width + x) * 4, colour, tolerance)) columns[x]++;
    }
    for (const [x0, x1] of runs(columns)) boxes.push({ x0, y0, x1, y1 });
  }
  return boxes;
}

// The part of a screenshot within `box`, as a picture of its own.
function crop(png, { x0, y0, x1, y1 }) {
  const width = x1 - x0 + 1;
  const height = y1 - y0 + 1;
  const data = Buffer.alloc(width * height * 4);
  for (let y = y0; y <= y1; y++) {
    png.data.copy(data, (y - y0) * width * 4, (y * png.width + x0) * 4, (y * png.width + x1 + 1) * 4);
  }
  return { width, height, data };
}

// The points (gold marks) a level button shows.
const pointsShown = (png, button) => findBoxes(crop(png, button), GOLD, { tolerance: 24, minSize: 10 }).length;

// The middle of a box in CSS pixels, where a finger would tap it.
const cssCentre = (box) => ({ x: (box.x0 + box.x1 + 1) / 2 / SCALE, y: (box.y0 + box.y1 + 1) / 2 / SCALE });
const pct = (v) => `${(v * 100).toFixed(1)}%`;

// Whether the page shows beside the game: a whole row or column of the
// page's own background means the canvas does not cover the viewport.
function pageShows(png) {
  const { width, height, data } = png;
  const isPage = (x, y) => matches(data, (y * width + x) * 4, PAGE_BACKGROUND, 3);
  const rows = [0, height - 1].filter((y) => [...Array(width).keys()].every((x) => isPage(x, y)));
  const columns = [0, width - 1].filter((x) => [...Array(height).keys()].every((y) => isPage(x, y)));
  const share = colourShare(png, PAGE_BACKGROUND, 3).share;
  if (rows.length || columns.length || share > 0.02) {
    return [`the page shows beside the game: ${pct(share)}, edge rows ${rows}, edge columns ${columns}`];
  }
  return [];
}

function checkSize(png, size) {
  if (png.width === size.width * SCALE && png.height === size.height * SCALE) return [];
  return [`screenshot is ${png.width}x${png.height}, expected ${size.width * SCALE}x${size.height * SCALE}`];
}

// Problems with a screenshot that should show the world menu filling a
// `size` (CSS pixels) viewport: the game everywhere, the green completion bar
// near the top and, when `openLevels` is a number, that many open level
// buttons (blue). The open buttons are returned for tapping.
function checkMenu(png, size, openLevels = null) {
  const problems = checkSize(png, size);
  if (problems.length) return { problems, levels: [] };
  problems.push(...pageShows(png));
  // The world's look fills its panel: no flat page of one colour.
  const flat = largestColourShare(png);
  if (flat.share > 0.4) problems.push(`one colour (${flat.colour}) covers ${pct(flat.share)} of the menu`);
  const fill = colourShare(png, COMPLETION_FILL);
  if (fill.share < 0.002) problems.push(`no green completion bar (${pct(fill.share)})`);
  else if (png.width > png.height) {
    // Held sideways, the bar is a column on the left, the levels beside it.
    const right = { x0: Math.floor(png.width / 2), y0: 0, x1: png.width - 1, y1: png.height - 1 };
    const beside = colourShare(png, COMPLETION_FILL, 8, right).share;
    if (beside > 0) problems.push(`the completion bar reaches into the right half (${pct(beside)})`);
  } else if (!(fill.y < 0.2)) problems.push(`the completion bar is at ${fill.y.toFixed(2)} of the height, not near the top`);
  const levels = findBoxes(png, OPEN_LEVEL);
  if (openLevels !== null && levels.length !== openLevels) {
    problems.push(`${levels.length} open level buttons, expected ${openLevels}: ${JSON.stringify(levels)}`);
  }
  const side = Math.min(png.width, png.height);
  for (const box of levels) {
    const w = box.x1 - box.x0 + 1;
    const h = box.y1 - box.y0 + 1;
    if (!(w > 0.1 * side && Math.abs(w - h) < 0.1 * w)) {
      problems.push(`a level button is not a square of a tenth of the screen or more: ${JSON.stringify(box)}`);
      break;
    }
  }
  return { problems, levels };
}

// Problems with a screenshot that should show a level: the game everywhere,
// and the menu gone.
function checkLevelPicture(png, size) {
  const problems = checkSize(png, size);
  if (problems.length) return problems;
  problems.push(...pageShows(png));
  const backdrop = colourShare(png, MENU_BACKDROP, 3);
  const open = findBoxes(png, OPEN_LEVEL);
  if (backdrop.share > 0.1 || open.length > 0) {
    problems.push(`the menu still shows: backdrop ${pct(backdrop.share)}, ${open.length} level buttons`);
  }
  return problems;
}

// --- the level to play ---

// The catalogue's first level, its solution by the desktop solver and the
// points that solution earns (src/progress/catalogue.cpp: PointsFor).
function catalogueFirstLevel() {
  const catalogue = JSON.parse(readFileSync(join(CONTENT_DIR, 'catalogue.json'), 'utf8'));
  const world = catalogue.worlds?.[0];
  const level = world?.levels?.[0];
  if (!level) throw new Error('the catalogue has no first level');
  return { world, level };
}

function firstLevel() {
  const { world, level } = catalogueFirstLevel();
  if (!options.tilepath) throw new Error('no desktop program to solve the level (--tilepath)');
  let output;
  try {
    output = execFileSync(
      options.tilepath,
      ['solve', '--world', '0', '--level', '1', '--content-dir', CONTENT_DIR],
      { encoding: 'utf8', timeout: STEP_TIMEOUT_MS, stdio: ['ignore', 'pipe', 'pipe'] },
    );
  } catch (error) {
    throw new Error(`${options.tilepath} solve failed: ${String(error.stderr || error.message).trim()}`);
  }
  const solution = output.split('\n')[0].trim();
  if (!/^[UDLR]+$/.test(solution)) throw new Error(`the solver says "${solution}" for ${level.file}`);
  const moves = solution.length;
  const points = moves <= level.movesTo3 ? 3 : moves <= level.movesTo2 ? 2 : 1;
  // Buttons beyond the twelfth are not on the menu.
  const openAtStart = (score) => world.levels.slice(0, 12).filter((l) => l.pointsToUnlock <= score).length;
  return { file: level.file, solution, points, sceneIndex: 1, openAtStart };
}

// A swipe's direction on the screen (CSS pixels, y down) for the solver's
// letters (U: up the screen).
const SWIPES = { U: [0, -1], D: [0, 1], L: [-1, 0], R: [1, 0] };

// Taps the first level's button on the menu on screen and waits for its
// scene: {problems, play} (play: the level's report, none when it did not
// open).
async function openFirstLevel(page, level, screenshot, shotName = null) {
  await page.sceneShown(MENU_SCENE);
  const { problems, levels } = checkMenu(await screenshot(), VIEWPORT);
  if (levels.length === 0) return { problems: [...problems, 'no open level button to tap'], play: null };
  // The first in reading order: the top left one.
  await page.tap(cssCentre(levels[0]));
  const state = await page.sceneShown(level.sceneIndex);
  const play = state.game.level;
  if (!play) problems.push(`no level controller in scene ${JSON.stringify(state.scene)}`);
  else if (play.moves !== 0 || play.completed) problems.push(`the level starts as ${JSON.stringify(play)}`);
  problems.push(...checkLevelPicture(await screenshot(shotName), VIEWPORT));
  return { problems, play };
}

// Plays the solver's moves as touch swipes, waits for the end menu and
// checks the moves counted and the points saved.
async function solveLevel(page, level) {
  const centre = { x: VIEWPORT.width / 2, y: VIEWPORT.height / 2 };
  for (const [i, letter] of [...level.solution].entries()) {
    await page.waitFor('the board at rest', (s) => s.game.level && !s.game.level.boardMoving);
    const [dx, dy] = SWIPES[letter];
    await page.swipe(centre, { x: centre.x + dx * 100, y: centre.y + dy * 100 });
    const state = await page.waitFor(`move ${i + 1} (${letter})`, (s) => s.game.level?.moves >= i + 1, 15000);
    if (state.game.level.moves !== i + 1) {
      return [`swipe ${i + 1} (${letter}) made the level count ${state.game.level.moves} moves`];
    }
  }
  await page.waitFor('the level completed', (s) => s.game.level?.completed, 20000);
  const state = await page.waitFor('the end menu', (s) => s.game.level?.endMenu);
  const problems = [];
  if (state.game.level.moves !== level.solution.length) {
    problems.push(`the level counted ${state.game.level.moves} moves for ${level.solution}`);
  }
  const saved = savedPoints(state);
  if (saved?.points !== level.points) {
    problems.push(`the progress holds ${JSON.stringify(saved)}, expected ${level.points} points`);
  }
  return problems;
}

// The first level's record in the progress a probe state shows.
const savedPoints = (state) => state.game.progress?.levels?.find((l) => l.world === 0 && l.level === 1);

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

// Runs `body(browser)` in a fresh headless Chromium, closed after it.
async function withBrowser(body, extraArgs = []) {
  const browser = await launch(extraArgs);
  try {
    return await body(browser);
  } finally {
    await browser.close().catch(() => {});
  }
}

// The one sentence the page shows in place of the game, once it shows one.
async function pageMessage(tab) {
  await tab.waitForFunction(() => document.getElementById('message').textContent.trim() !== '', null, {
    timeout: STEP_TIMEOUT_MS,
  });
  return tab.textContent('#message');
}

// A browser without WebGL 2 gets one clear sentence on the page, and no
// crash.
function withoutWebgl() {
  return withBrowser(async (browser) => {
    const { tab, errors } = await openGame(browser);
    await tab.goto(options.url, { waitUntil: 'load' });
    const message = await pageMessage(tab);
    const problems = [...errors];
    if (!/WebGL 2/.test(message)) problems.push(`the page says "${message}"`);
    return problems;
  }, ['--disable-webgl']);
}

// Content broken in the package gets one clear sentence on the page that
// names the file, and no crash. The package is the one served, with the
// file's bytes changed in place (same length): `from` becomes `to`. The
// sentence starts with `says`; `runs`: whether the game starts before it (a
// level file is read only when its level opens: the test taps its button).
async function withBrokenContent({ file, from, to, says, runs }) {
  if (!file) return ['the catalogue names no such file'];
  const build = await siteBuild();
  const script = await (await fetch(new URL(build.files['tilepath.js'].url, options.url))).text();
  const name = `/content/${file}`;
  const escaped = name.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
  // The package's list, as emscripten writes it or minified (keys unquoted).
  const key = (word) => `"?${word}"?:\\s*`;
  const entry = new RegExp(`${key('filename')}"${escaped}",\\s*${key('start')}(\\d+),\\s*${key('end')}(\\d+)`).exec(script);
  if (!entry) return [`tilepath.js does not list ${name} in its package`];
  const [start, end] = [Number(entry[1]), Number(entry[2])];
  return withBrowser(async (browser) => {
    let broken = false;
    const route = {
      pattern: `**/${build.files['tilepath.data'].url}`,
      handler: async (route) => {
        const response = await route.fetch();
        const body = Buffer.from(await response.body());
        const at = body.subarray(start, end).toString('latin1').indexOf(from);
        if (at >= 0) {
          body.write(to, start + at, 'latin1');
          broken = true;
        }
        // The body as it is now, uncompressed.
        const headers = { ...response.headers() };
        delete headers['content-encoding'];
        delete headers['content-length'];
        await route.fulfill({ status: response.status(), headers, body });
      },
    };
    const { tab, page, load, screenshot, errors } = await openGame(browser, { route });
    if (runs) {
      // The menu, once the game runs, then a tap on the first level's button.
      await load();
      await page.sceneShown(MENU_SCENE);
      const { levels } = checkMenu(await screenshot(), VIEWPORT);
      if (levels.length === 0) return [...errors, 'no open level button to tap'];
      await page.tap(cssCentre(levels[0]));
    } else {
      await tab.goto(options.url, { waitUntil: 'load' });
    }
    const message = (await pageMessage(tab)).trim();
    const problems = [...errors];
    if (!broken) return [...problems, `${name} holds no ${from} to break`];
    const basename = file.split('/').at(-1);
    if (!message.startsWith(says) || !message.includes(basename) || !/^[^\n]*\.$/.test(message)) {
      problems.push(`the page says "${message}"`);
    }
    if (!(await tab.isVisible('#message'))) problems.push('the message is not shown');
    const running = await tab.evaluate(() => Module.tilepathProbe.state().running).catch(() => false);
    if (running && !runs) problems.push('the game runs anyway');
    if (!running && runs) problems.push('the game did not start');
    return problems;
  });
}

// --- the site as a host serves it, and the game as a phone keeps it ---

// The build's files as the page lists them (scripts/web-site.py).
async function siteBuild(url = options.url) {
  const page = await (await fetch(url)).text();
  const found = /var tilepathBuild = (\{.*?\});<\/script>/.exec(page);
  if (!found) throw new Error('the page lists no build (var tilepathBuild = ...)');
  return JSON.parse(found[1]);
}

// One request as sent, the body neither decoded nor followed: {status,
// headers, length}.
function rawRequest(path, { method = 'GET', headers = {} } = {}) {
  const url = new URL(options.url);
  return new Promise((resolve, reject) => {
    const req = httpRequest({ host: url.hostname, port: url.port, path, method, headers }, (response) => {
      let length = 0;
      response.on('data', (chunk) => (length += chunk.length));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, length }));
    });
    req.on('error', reject);
    req.setTimeout(STEP_TIMEOUT_MS, () => req.destroy(new Error(`${path}: no answer`)));
    req.end();
  });
}

// The project's server as a static host: the best encoding the browser
// takes, caching by name, ranges, HEAD, and plain answers to what it cannot
// serve.
async function serverAnswers() {
  const build = await siteBuild();
  const wasm = build.files['tilepath.wasm'];
  const file = `/${wasm.url}`;
  const any = /./;
  const cases = [
    { what: 'the page with brotli', path: '/', headers: { 'Accept-Encoding': 'gzip, deflate, br' }, status: 200,
      expect: { 'content-encoding': 'br', vary: /Accept-Encoding/, 'cache-control': 'no-cache', etag: any, 'content-type': /^text\/html/ } },
    { what: 'a hashed file, gzip only', path: file, headers: { 'Accept-Encoding': 'gzip' }, status: 200,
      expect: { 'content-encoding': 'gzip', vary: /Accept-Encoding/, 'cache-control': /max-age=31536000.*immutable/, 'content-type': 'application/wasm' } },
    { what: 'brotli refused (q=0)', path: file, headers: { 'Accept-Encoding': 'br;q=0, gzip' }, status: 200, expect: { 'content-encoding': 'gzip' } },
    // "*": every coding the header does not name, q=0 taking it back.
    ...[
      ['*', 'br'],
      ['*;q=0', undefined],
      ['br;q=0, *', 'gzip'],
      ['BR ;Q=0 , *', 'gzip'],
      ['gzip;q=0, br;q=0, *;q=0.5', undefined],
      ['*;q=0, gzip', 'gzip'],
    ].map(([accept, encoding]) => ({
      what: `Accept-Encoding: ${accept}`, path: file, headers: { 'Accept-Encoding': accept }, status: 200,
      expect: { 'content-encoding': encoding },
    })),
    { what: 'no encoding asked', path: file, status: 200, length: wasm.size,
      expect: { 'content-encoding': undefined, 'content-length': String(wasm.size), vary: /Accept-Encoding/ } },
    { what: 'HEAD', path: file, method: 'HEAD', status: 200, length: 0, expect: { 'content-length': String(wasm.size) } },
    { what: 'a byte range', path: file, headers: { Range: 'bytes=0-99' }, status: 206, length: 100,
      expect: { 'content-range': `bytes 0-99/${wasm.size}`, 'content-length': '100' } },
    { what: 'the last bytes', path: file, headers: { Range: 'bytes=-10' }, status: 206, length: 10,
      expect: { 'content-range': `bytes ${wasm.size - 10}-${wasm.size - 1}/${wasm.size}` } },
    { what: 'a range past the end', path: file, headers: { Range: `bytes=${wasm.size}-` }, status: 416,
      expect: { 'content-range': `bytes */${wasm.size}` } },
    { what: 'the service worker, revalidated', path: '/sw.js', status: 200, expect: { 'cache-control': 'no-cache' } },
    { what: 'the manifest', path: '/manifest.webmanifest', status: 200, expect: { 'content-type': 'application/manifest+json' } },
    { what: 'a missing file', path: '/no-such-file.js', status: 404 },
    { what: 'a path out of the site', path: '/%2e%2e/%2e%2e/%2e%2e/etc/passwd', status: 404 },
    { what: 'a broken escape', path: '/%E0%A4%A', status: 400 },
    { what: 'a POST', path: '/', method: 'POST', status: 405, expect: { allow: 'GET, HEAD' } },
  ];
  const problems = [];
  for (const c of cases) {
    const answer = await rawRequest(c.path, c);
    if (answer.status !== c.status) problems.push(`${c.what}: status ${answer.status}, expected ${c.status}`);
    if (c.length !== undefined && answer.length !== c.length) problems.push(`${c.what}: ${answer.length} bytes of body, expected ${c.length}`);
    for (const [name, want] of Object.entries(c.expect ?? {})) {
      const got = answer.headers[name];
      const ok = want === undefined ? got === undefined : want instanceof RegExp ? want.test(got ?? '') : got === want;
      if (!ok) problems.push(`${c.what}: ${name} is ${JSON.stringify(got)}, expected ${want}`);
    }
  }
  // A revalidation of the page it already has costs the browser no body.
  const page = await rawRequest('/', { headers: { 'Accept-Encoding': 'br' } });
  const again = await rawRequest('/', { headers: { 'Accept-Encoding': 'br', 'If-None-Match': page.headers.etag } });
  if (again.status !== 304 || again.length !== 0) problems.push(`a revalidation got ${again.status} with ${again.length} bytes, expected 304 and none`);
  // Started without --host, it serves this machine only.
  const server = await startServer(CONTENT_DIR);
  server.stop();
  if (!server.url.startsWith('http://127.0.0.1:')) problems.push(`without --host the server listens on ${server.url}`);
  return problems;
}

// The project's server on `root`, a free port and its default host: {url,
// stop}.
function startServer(root) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [SERVER, '--root', root, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
    const timer = setTimeout(() => child.kill(), STEP_TIMEOUT_MS);
    child.stdout.once('data', (data) => {
      clearTimeout(timer);
      resolve({ url: String(data).trim(), stop: () => child.kill() });
    });
    child.once('exit', (code) => reject(new Error(`the server on ${root} stopped (${code})`)));
  });
}

// A new build on the server: the installed game takes it whole on the next
// visits (one cache, the new build's, and the new page), and the progress
// kept in IndexedDB stays. The two builds are this one and this one with a
// changed page script, both put together by scripts/web-site.py on a server
// of their own.
async function newBuildReplacesTheOld() {
  const scratch = mkdtempSync(join(tmpdir(), 'tilepath-update-'));
  const site = join(scratch, 'site');
  let server = null;
  try {
    return await withBrowser(async (browser) => {
      const build = await siteBuild();
      mkdirSync(join(scratch, 'program'));
      for (const [name, { url }] of Object.entries(build.files)) {
        writeFileSync(join(scratch, 'program', name), Buffer.from(await (await fetch(new URL(url, options.url))).arrayBuffer()));
      }
      const makeSite = (page) =>
        execFileSync('/usr/bin/python3', [join(REPO, 'scripts', 'web-site.py'), '--program', join(scratch, 'program'), '--page', page, '--out', site]);
      makeSite(join(REPO, 'web'));
      server = await startServer(site);
      const { tab, page, load, errors } = await openGame(browser, { url: server.url });
      const version = () => tab.evaluate(() => tilepathBuild.version);
      const caches = () => page.evaluate('caches.keys().then(JSON.stringify)').then(JSON.parse);
      await load();
      await tab.evaluate(() => navigator.serviceWorker.ready);
      const old = await version();
      const synced = (await page.probe()).data.syncs;
      if (!(await page.evaluate('Module.tilepathProbe.setPref("webTest.update", 4343)'))) return ['the preference could not be set'];
      await page.waitFor('the preference to reach IndexedDB', (s) => s.data.syncs > synced && !s.data.syncing);

      const next = join(scratch, 'page');
      cpSync(join(REPO, 'web'), next, { recursive: true });
      writeFileSync(join(next, 'shell.js'), `${readFileSync(join(next, 'shell.js'), 'utf8')}\n// the next build\n`);
      makeSite(next);
      const fresh = (await siteBuild(server.url)).version;
      const problems = [];
      if (fresh === old) return ['the changed page made the same build'];
      // The visit after the new build: the installed one still plays, while the
      // new one installs beside it and takes over once it has every file. (A
      // browser looks for it as the page opens; under the test's driver
      // headless Chromium leaves that out, so the test asks, as it would.)
      await load(true);
      await page.evaluate('navigator.serviceWorker.getRegistration().then((r) => r.update())');
      const end = Date.now() + STEP_TIMEOUT_MS;
      let keys = await caches();
      while (JSON.stringify(keys) !== JSON.stringify([`tilepath-${fresh}`]) && Date.now() < end) {
        await sleep(100);
        keys = await caches();
      }
      if (JSON.stringify(keys) !== JSON.stringify([`tilepath-${fresh}`])) problems.push(`the caches are ${JSON.stringify(keys)}`);
      await load(true);
      if ((await version()) !== fresh) problems.push(`the page after the update is build ${await version()}, not ${fresh}`);
      const kept = await page.evaluate('Module.tilepathProbe.getPref("webTest.update")');
      if (kept !== 4343) problems.push(`after the update the preference is ${kept}, expected 4343`);
      return [...problems, ...errors];
    });
  } finally {
    if (server) server.stop();
    rmSync(scratch, { recursive: true, force: true });
  }
}

// The first and second visits over the two emulated connections: the figures
// are printed; what does not hang on the machine's speed is checked.
// Each profile's visits are interleaved with the floor page's (figures.mjs,
// floorPage), served from a server of its own: the first frame is printed
// against the floor measured in the same run.
async function visitFigures() {
  const problems = [];
  const url = options.shipped ?? options.url;
  if (!options.shipped) console.log('      (measured on the build with the probe: no --shipped site)');
  const scratch = mkdtempSync(join(tmpdir(), 'tilepath-floor-'));
  let floor = null;
  try {
    await withBrowser(async (browser) => {
      for (const profile of PROFILES) {
        const game = [];
        const floorRuns = [];
        for (let round = 0; round < (profile.rounds ?? 1); round++) {
          const result = await measure(browser, url, profile);
          game.push(result);
          if (round === 0) {
            for (const line of describe(result)) console.log(`      ${line}`);
            if (result.first.bytes > FIRST_VISIT_BUDGET) {
              problems.push(`${profile.name}: the first visit took ${result.first.bytes} bytes, more than ${FIRST_VISIT_BUDGET}`);
            }
            if (!result.first.deferredJoined) problems.push(`${profile.name}: the deferred code was not joined to the program`);
            if (result.first.early) {
              problems.push(`${profile.name}: the first frames called the deferred code before it came (node tests/web/first_frames.mjs lists what they run)`);
            }
            const fetched = result.second.fromNetwork.map((r) => new URL(r.url).pathname);
            if (fetched.length) problems.push(`${profile.name}: the second visit fetched ${fetched.join(', ')} from the network`);
            if (!result.second.controlled) problems.push(`${profile.name}: no service worker controls the second visit`);
          }
          if (!floor) {
            for (const [name, body] of Object.entries(floorPage(result.first.bytes))) writeFileSync(join(scratch, name), body);
            floor = await startServer(scratch);
          }
          floorRuns.push(await measure(browser, floor.url, profile, { worker: false }));
        }
        if (profile.firstFloor) {
          const firsts = [game.map((r) => r.first.firstFrameMs), floorRuns.map((r) => r.first.firstFrameMs)];
          const again = [game.map((r) => r.second.firstFrameMs), floorRuns.map((r) => r.second.firstFrameMs)];
          console.log(`      ${profile.name}, median of ${game.length}: first frame ${againstFloor(...firsts, profile.firstFloor)}`);
          console.log(`      ${profile.name}, median of ${game.length}: second visit ${againstFloor(...again, profile.secondFloor)}`);
        }
      }
    });
  } finally {
    if (floor) floor.stop();
    rmSync(scratch, { recursive: true, force: true });
  }
  return problems;
}

// A tab in a fresh phone context of `browser`, the game's page not yet
// loaded: {context, tab, page, load, logged, screenshot, errors}.
//   load(reload)      goes to `url` (reloads the page) and waits for the
//                     game's first frame
//   logged(text)      resolves when the page logs `text` (web/shell.js)
//   screenshot(name)  the tab as a PNG, kept in --shots as `name` if given
//   errors            page errors and crashes and, when `strict`, console
//                     errors and failed requests too, as they come
// `init` runs in the page before its own scripts; `route` ({pattern,
// handler}) answers some requests in place of the server.
async function openGame(browser, { init = null, route = null, url = options.url, strict = false } = {}) {
  const context = await browser.newContext(PHONE);
  if (init) await context.addInitScript(init);
  if (route) await context.route(route.pattern, route.handler);
  const tab = await context.newPage();
  tab.setDefaultTimeout(STEP_TIMEOUT_MS);
  const errors = [];
  tab.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  tab.on('crash', () => errors.push('the page crashed'));
  if (strict) {
    tab.on('console', (message) => {
      if (message.type() === 'error') errors.push(`console error: ${message.text()}`);
    });
    tab.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  }
  const page = new Page(tab, await context.newCDPSession(tab));
  const logged = (text) => {
    const seen = tab.waitForEvent('console', { predicate: (m) => m.text() === text, timeout: STEP_TIMEOUT_MS });
    seen.catch(() => {}); // awaited by the caller
    return seen;
  };
  const load = async (reload = false) => {
    const running = logged('tilepath: running');
    const response = reload ? await tab.reload({ waitUntil: 'load' }) : await tab.goto(url, { waitUntil: 'load' });
    if (!response || !response.ok()) throw new Error(`${url} answered ${response && response.status()}`);
    await running;
  };
  const screenshot = async (name = null) => {
    const shot = await tab.screenshot();
    if (name && options.shots) writeFileSync(join(options.shots, name), shot);
    return PNG.sync.read(shot);
  };
  return { context, tab, page, load, logged, screenshot, errors };
}

// Installable: the browser finds the manifest with its icons and nothing
// keeps the page from being installed; after a reload a service worker
// controls it, with this build's files, and only them, in its cache.
async function installable() {
  return withBrowser(async (browser) => {
    const { tab, page, load, errors } = await openGame(browser);
    await load();
    const problems = [];
    const ready = await tab.evaluate(() => navigator.serviceWorker.ready.then(() => true)).catch((e) => String(e));
    if (ready !== true) return [`no service worker became ready: ${ready}`];
    await load(true);
    if (!(await tab.evaluate(() => Boolean(navigator.serviceWorker.controller)))) problems.push('no service worker controls the page after a reload');

    const manifest = await page.cdp.send('Page.getAppManifest');
    if (manifest.errors?.length) problems.push(`the manifest has errors: ${JSON.stringify(manifest.errors)}`);
    const data = JSON.parse(manifest.data || '{}');
    const want = { name: 'Tilepath', short_name: 'Tilepath', display: 'standalone', orientation: 'portrait', theme_color: THEME, background_color: THEME };
    for (const [key, value] of Object.entries(want)) {
      if (data[key] !== value) problems.push(`the manifest's ${key} is ${JSON.stringify(data[key])}, expected ${JSON.stringify(value)}`);
    }
    for (const size of [192, 512]) {
      const icon = (data.icons ?? []).find((i) => i.sizes === `${size}x${size}`);
      if (!icon) {
        problems.push(`the manifest has no ${size}x${size} icon`);
        continue;
      }
      const response = await fetch(new URL(icon.src, manifest.url));
      const png = response.ok ? PNG.sync.read(Buffer.from(await response.arrayBuffer())) : null;
      if (!png || png.width !== size || png.height !== size) {
        problems.push(`the ${size} icon ${icon.src} is ${png ? `${png.width}x${png.height}` : `missing (${response.status})`}`);
      } else if (colourShare(png, [0, 0, 0], 0).share > 0.9) {
        problems.push(`the ${size} icon is blank`);
      }
    }
    // A test browser's profile is private ("in-incognito"); nothing else may
    // stand in the way of installing.
    const { installabilityErrors } = await page.cdp.send('Page.getInstallabilityErrors');
    const blocking = installabilityErrors.filter((e) => e.errorId !== 'in-incognito');
    if (blocking.length) problems.push(`the page is not installable: ${JSON.stringify(blocking)}`);

    const build = await siteBuild();
    const cached = JSON.parse(
      await page.evaluate(
        'caches.keys().then(keys => Promise.all(keys.map(k => caches.open(k).then(c => c.keys())' +
          '.then(rs => [k, rs.map(r => new URL(r.url).pathname)])))).then(JSON.stringify)',
      ),
    );
    const own = `tilepath-${build.version}`;
    if (cached.length !== 1 || cached[0][0] !== own) problems.push(`the caches are ${JSON.stringify(cached.map(([k]) => k))}, expected only ${own}`);
    const files = new Set(cached[0]?.[1] ?? []);
    for (const { url } of Object.values(build.files)) {
      if (![...files].some((f) => f.endsWith(`/${url}`))) problems.push(`the cache lacks ${url}`);
    }
    return [...problems, ...errors];
  });
}

// Offline: after a first visit the network goes; a reload starts the game,
// the first level is played and solved, and another reload still shows it
// solved.
async function offlinePlay(level) {
  return withBrowser(async (browser) => {
    const { context, tab, page, load, screenshot, errors } = await openGame(browser);
    await load();
    await tab.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    await load(true);
    const problems = [];
    // Nothing but what the service worker keeps can come.
    const reach = await tab.evaluate(() => fetch(`no-such-file?${Date.now()}`).then((r) => `answered ${r.status}`, () => 'unreachable'));
    if (reach !== 'unreachable') problems.push(`offline, the server still ${reach}`);
    const opened = await openFirstLevel(page, level, screenshot, 'offline-level.png');
    problems.push(...opened.problems);
    if (!opened.play) return problems;
    problems.push(...(await solveLevel(page, level)));
    await page.waitFor('the progress to reach IndexedDB', (s) => !s.data.syncing);
    await load(true);
    const state = await page.sceneShown(MENU_SCENE);
    if (savedPoints(state)?.points !== level.points) {
      problems.push(`offline, after a reload the progress holds ${JSON.stringify(savedPoints(state))}`);
    }
    await screenshot('offline-menu.png');
    return [...problems, ...errors];
  });
}

// Started from the home screen (display-mode standalone, as the manifest
// asks), the game can quit only through the system: the menu shows no exit
// button. The browser is told it runs so by the page's media query.
async function asInstalledApp() {
  return withBrowser(async (browser) => {
    const standalone = () => {
      const query = window.matchMedia.bind(window);
      window.matchMedia = (text) => (/display-mode:\s*standalone/.test(text) ? { matches: true, media: text } : query(text));
    };
    const { page, load, screenshot, errors } = await openGame(browser, { init: standalone });
    await load();
    const state = await page.sceneShown(MENU_SCENE);
    const problems = [...errors];
    if (state.game.menu?.exitButton !== false) problems.push(`the menu reports ${JSON.stringify(state.game.menu)}`);
    const png = await screenshot('installed-menu.png');
    problems.push(...checkMenu(png, VIEWPORT).problems);
    const right = findBoxes(png, BAR_BUTTON).filter((box) => box.y1 < 0.12 * png.height && box.x0 > 0.7 * png.width);
    if (right.length) problems.push(`a button shows at the top right: ${JSON.stringify(right)}`);
    return problems;
  });
}

// The loading screen on a slow connection: the menu's colours, the game's
// name and a bar that moves with the bytes; then a load that fails says what
// failed, and its retry starts the game.
async function loadingScreen() {
  return withBrowser(async (browser) => {
    const problems = [];
    {
      const { tab, page, load, screenshot } = await openGame(browser);
      const slow = PROFILES.at(-1);
      await page.cdp.send('Network.enable');
      await page.cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: slow.latency, downloadThroughput: slow.download, uploadThroughput: slow.upload,
      });
      const loading = load();
      const shares = [];
      let shot = null;
      let done = false;
      loading.finally(() => (done = true)).catch(() => {});
      while (!done) {
        const share = await page
          .evaluate('(e => e && !document.getElementById("loading").hidden ? parseFloat(e.style.width) : null)(document.getElementById("loading-fill"))')
          .catch(() => null);
        if (share !== null && !Number.isNaN(share)) shares.push(share);
        if (!shot && share > 20) shot = await screenshot('loading.png');
        await sleep(40);
      }
      await loading;
      const between = [...new Set(shares.filter((v) => v > 0 && v < 100))];
      if (between.length < 3) problems.push(`the bar showed only ${JSON.stringify(shares)} on the way`);
      if (shares.some((v, i) => i > 0 && v < shares[i - 1])) problems.push(`the bar went back: ${JSON.stringify(shares)}`);
      if (shot) {
        const backdrop = colourShare(shot, MENU_BACKDROP, 3).share;
        if (backdrop < 0.5) problems.push(`the loading screen is ${pct(backdrop)} the menu's backdrop`);
        if (colourShare(shot, COMPLETION_FILL).share < 0.001) problems.push('no green bar on the loading screen');
      } else {
        problems.push('the loading screen was never seen past 20%');
      }
      const name = await tab.evaluate(() => document.getElementById('loading-name').textContent);
      if (name !== 'Tilepath') problems.push(`the loading screen names "${name}"`);
    }
    {
      // The program's file does not come: the page says which, and offers a
      // retry that brings the game once the file comes.
      const build = await siteBuild();
      let refuse = true;
      const route = {
        pattern: `**/${build.files['tilepath.wasm'].url}`,
        handler: (r) => (refuse ? r.abort('internetdisconnected') : r.continue()),
      };
      const { tab, errors } = await openGame(browser, { route });
      await tab.goto(options.url, { waitUntil: 'load' });
      await tab.waitForSelector('#retry', { state: 'visible' });
      const text = await tab.textContent('#loading-text');
      if (!/could not be loaded: tilepath\.wasm did not arrive/.test(text)) problems.push(`a failed load says "${text}"`);
      refuse = false;
      const running = tab.waitForEvent('console', { predicate: (m) => m.text() === 'tilepath: running' });
      await tab.tap('#retry');
      await running;
      if (await tab.isVisible('#loading')) problems.push('the loading screen stays after the retry');
      problems.push(...errors);
    }
    return problems;
  });
}

// The daily levels of a fixed week, Monday to Sunday, made in the page and by
// the desktop program (`tilepath daily --date`): byte for byte the same. The
// time each took in the page is a figure (the aim: 2 s at most a day), beside
// the desktop program's (the aim: 0.5 s; its time includes starting it), per
// day with its world and the field kinds its level mixes, then per world.
const DAILY_WEEK = ['2027-01-04', '2027-01-05', '2027-01-06', '2027-01-07', '2027-01-08', '2027-01-09', '2027-01-10'];
async function dailyWeek() {
  if (!options.tilepath) return ['no desktop program to compare with (--tilepath)'];
  return withBrowser(async (browser) => {
    const { page, load, errors } = await openGame(browser);
    await load();
    const problems = [...errors];
    const times = [];
    const worlds = new Map(); // world: {page: [ms], desktop: [ms]}
    for (const date of DAILY_WEEK) {
      const t0 = performance.now();
      const desktop = execFileSync(options.tilepath, ['daily', '--date', date], {
        encoding: 'utf8',
        timeout: STEP_TIMEOUT_MS,
        stdio: ['ignore', 'pipe', 'pipe'],
      });
      const desktopMs = performance.now() - t0;
      const made = JSON.parse(
        await page.evaluate(
          `(() => { const t0 = performance.now();` +
            ` const text = Module.ccall('tilepath_daily_level', 'string', ['string'], [${JSON.stringify(date)}]);` +
            ` const ms = performance.now() - t0;` +
            ` const slice = Module.ccall('tilepath_daily_slowest_step_ms', 'number', ['string'], [${JSON.stringify(date)}]);` +
            ` return JSON.stringify({ text, ms, slice }); })()`,
        ),
      );
      times.push(made.ms);
      const world = Number(/Generated for world (\d+)/.exec(made.text)?.[1] ?? -1);
      let kinds = [];
      try {
        kinds = [...new Set((JSON.parse(made.text.slice(made.text.indexOf('\n') + 1)).fields ?? []).map((f) => f.kind))];
      } catch {
        kinds = ['?'];
      }
      if (!worlds.has(world)) worlds.set(world, { page: [], desktop: [] });
      worlds.get(world).page.push(made.ms);
      worlds.get(world).desktop.push(desktopMs);
      console.log(
        `      daily ${date} (world ${world}, ${kinds.length ? kinds.join(' + ') : 'no fields'}): ` +
          `${(made.ms / 1000).toFixed(2)} s in the page, ${(desktopMs / 1000).toFixed(2)} s natively, ${made.text.length} bytes; ` +
          `its longest step (one frame's slice on the daily screen) ${made.slice.toFixed(1)} ms`,
      );
      if (!made.text) problems.push(`${date}: the page made no level`);
      else if (made.text !== desktop) {
        const at = [...made.text].findIndex((c, i) => c !== desktop[i]);
        problems.push(`${date}: the page's level differs from the desktop's from character ${at}`);
      }
    }
    console.log(`      daily: slowest ${(Math.max(...times) / 1000).toFixed(2)} s, mean ${(times.reduce((a, b) => a + b, 0) / times.length / 1000).toFixed(2)} s a day (aim: 2 s)`);
    const slowest = (list) => Math.round(Math.max(...list));
    console.log(
      `      daily per world, slowest day in the page / natively: ` +
        [...worlds.keys()].sort((a, b) => a - b).map((w) => `w${w} ${slowest(worlds.get(w).page)} / ${slowest(worlds.get(w).desktop)} ms`).join(', '),
    );
    return problems;
  });
}

// --- the daily screen, by real taps ---

// A daily record's bytes (src/progress/daily_record.hpp): CBOR of
// {"DailyRecord": [[day, stars, moves], ...]}, oldest first.
function dailyRecordBytes(results) {
  const uint = (major, n) => {
    const m = major << 5;
    if (n < 24) return [m | n];
    if (n < 256) return [m | 24, n];
    if (n < 65536) return [m | 25, n >> 8, n & 255];
    return [m | 26, (n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
  };
  const key = [...Buffer.from('DailyRecord')];
  const bytes = [...uint(5, 1), ...uint(3, key.length), ...key, ...uint(4, results.length)];
  for (const triple of results) bytes.push(...uint(4, 3), ...triple.flatMap((n) => uint(0, n)));
  return bytes;
}

// A place the probe reports (drawing-buffer pixels, y up) as a CSS point.
const cssAt = (where, heightCss) => ({ x: where.x / SCALE, y: heightCss - where.y / SCALE });

// The page's calendar date as days since 1970-01-01.
const PAGE_TODAY =
  '(() => { const d = new Date(); return Math.round(Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) / 864e5); })()';

// A fresh game with `results` in its daily record, on the menu at `viewport`;
// the daily screen opened by a tap on the Daily button.
async function openDailyScreen(browser, { results, viewport, init = null, shot = null }) {
  const opened = await openGame(browser, { init });
  const { page, tab, load, screenshot, errors } = opened;
  await load();
  if (viewport) {
    await tab.setViewportSize(viewport);
    const want = [viewport.width * SCALE, viewport.height * SCALE];
    await page.waitFor(`a ${want} drawing buffer`, (s) => JSON.stringify(s.size) === JSON.stringify(want));
  }
  const height = (viewport ?? VIEWPORT).height;
  let state = await page.sceneShown(MENU_SCENE);
  const today = await page.evaluate(PAGE_TODAY);
  const problems = [...errors];
  if (state.game.menu?.daily?.today !== today) problems.push(`the game's today is ${state.game.menu?.daily?.today}, the page's ${today}`);
  const bytes = dailyRecordBytes(results(today));
  await page.evaluate(`FS.writeFile("/data/daily.dqx", new Uint8Array(${JSON.stringify(bytes)}))`);
  const button = state.game.menu?.daily?.button;
  if (!button) return { ...opened, problems: [...problems, 'the menu shows no Daily button'], today, height };
  await page.tap(cssAt(button, height));
  state = await page.waitFor('the daily screen', (s) => s.game.menu?.daily?.open);
  await page.frames(3);
  if (shot) await screenshot(shot);
  return { ...opened, problems, today, height, state };
}

async function dailyScreenPlays() {
  return withBrowser(async (browser) => {
    const problems = [];
    for (const [viewport, shot] of [
      [VIEWPORT, 'daily.png'],
      [{ width: VIEWPORT.height, height: VIEWPORT.width }, 'daily-landscape.png'],
    ]) {
      const at = `${viewport.width}x${viewport.height}`;
      const results = (today) => [
        [today - 9, 1, 21],
        [today - 2, 2, 9],
        [today - 1, 3, 7],
      ];
      const opened = await openDailyScreen(browser, { results, viewport, shot });
      const { page, height, today } = opened;
      problems.push(...opened.problems.map((p) => `${at}: ${p}`));
      const daily = (await page.probe()).game.menu?.daily;
      if (!daily?.open) {
        problems.push(`${at}: the daily screen did not open`);
        continue;
      }
      if (daily.streak !== 'Streak: 2 days') problems.push(`${at}: the streak says "${daily.streak}"`);
      const want = Array(30).fill(0);
      [want[20], want[27], want[28]] = [1, 2, 3];
      if (JSON.stringify(daily.stars) !== JSON.stringify(want)) problems.push(`${at}: the calendar's stars are ${daily.stars}`);
      for (const [i, where] of daily.days.entries()) {
        const c = cssAt(where, height);
        if (!where || c.x < 0 || c.y < 0 || c.x > viewport.width || c.y > height) problems.push(`${at}: day ${i} is at ${JSON.stringify(where)}`);
      }
      // The arrows choose among the buttons and days: a picture of the rim
      // round the one chosen (Play, Back, then the calendar).
      for (let i = 0; i < 3; i++) {
        await opened.tab.keyboard.press('ArrowDown');
        await page.frames(2); // a key a frame
      }
      await opened.screenshot(shot.replace('.png', '-keys.png'));
      // Yesterday's puzzle, made again from its date: the level opens.
      await page.tap(cssAt(daily.days[28], height));
      const state = await page.waitFor('the daily puzzle', (s) => s.game.level && !s.game.changingScene, 60000);
      if (state.game.level.dailyDay !== today - 1) problems.push(`${at}: the puzzle of day ${state.game.level.dailyDay} opened, not yesterday's`);
      await opened.context.close();
    }
    return problems;
  });
}

// The share sheet when the page has one (stubbed: headless Chromium has
// none), else the clipboard, for real; each with what the game says.
async function dailyShare() {
  return withBrowser(async (browser) => {
    const problems = [];
    const line = /^Tilepath \d{4}-\d\d-\d\d \u2605\u2605\u2606 11 moves, par \d+$/;
    const results = (today) => [[today, 2, 11]];
    const sheet = () => {
      window.tilepathSheet = [];
      Navigator.prototype.share = function (data) {
        window.tilepathSheet.push(data.text);
        return Promise.resolve();
      };
      Navigator.prototype.canShare = () => true;
    };
    const noSheet = () => {
      delete Navigator.prototype.share;
      delete Navigator.prototype.canShare;
    };
    for (const [via, init] of [
      ['sheet', sheet],
      ['clipboard', noSheet],
    ]) {
      const opened = await openDailyScreen(browser, { results, init, shot: via === 'sheet' ? 'daily-played.png' : null });
      const { page, context, tab, height } = opened;
      problems.push(...opened.problems.map((p) => `${via}: ${p}`));
      if (via === 'clipboard') await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: options.url });
      // Today's par comes with its level, made as the screen opened.
      const daily = (await page.waitFor('today\'s level', (s) => s.game.menu?.daily?.shareLine, 60000)).game.menu.daily;
      if (!line.test(daily.shareLine)) problems.push(`${via}: the line to share is "${daily.shareLine}"`);
      if (!daily.share) {
        problems.push(`${via}: no Share button`);
        continue;
      }
      await tab.bringToFront();
      await page.tap(cssAt(daily.share, height));
      let shared = null;
      for (const end = Date.now() + STEP_TIMEOUT_MS; !shared?.done && Date.now() < end; await sleep(20)) {
        shared = JSON.parse(await page.evaluate('JSON.stringify(Module.tilepathLastShare || null)'));
      }
      await page.frames(3);
      const toast = (await page.probe()).game.menu?.daily?.toast;
      if (!shared) problems.push(`${via}: nothing was shared`);
      else if (shared.via !== via || shared.text !== daily.shareLine) problems.push(`${via}: the page shared ${JSON.stringify(shared)}`);
      if (via === 'sheet') {
        const sheetGot = await page.evaluate('JSON.stringify(window.tilepathSheet)');
        if (sheetGot !== JSON.stringify([daily.shareLine])) problems.push(`the sheet got ${sheetGot}`);
        if (toast !== '') problems.push(`over the sheet the game says "${toast}"`);
      } else {
        if (toast !== 'Result copied') problems.push(`after a copy the game says "${toast}"`);
        const copied = await tab.evaluate(() => navigator.clipboard.readText()).catch((e) => `(unreadable: ${e.message})`);
        if (copied !== daily.shareLine) problems.push(`the clipboard holds "${copied}"`);
        if (shared?.error) problems.push(`the copy failed: ${shared.error}`);
      }
      await context.close();
    }
    return problems;
  });
}

// Counts, in window.tilepathGlCalls, the WebGL calls that touch the drawing
// buffer: draws and clears. A frame that makes none leaves the canvas's
// picture as it was, and costs the browser nothing to show.
function countGlCalls() {
  const counts = { draws: 0, clears: 0 };
  window.tilepathGlCalls = counts;
  const proto = window.WebGL2RenderingContext && WebGL2RenderingContext.prototype;
  if (!proto) return;
  for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'drawRangeElements']) {
    const original = proto[name];
    proto[name] = function (...args) {
      counts.draws++;
      return original.apply(this, args);
    };
  }
  const clear = proto.clear;
  proto.clear = function (...args) {
    counts.clears++;
    return clear.apply(this, args);
  };
}

// The scene index of a level file: the menu first, then every level of the
// catalogue in order (src/app/game_scenes.cpp).
function sceneOfLevel(file) {
  const catalogue = JSON.parse(readFileSync(join(CONTENT_DIR, 'catalogue.json'), 'utf8'));
  const files = catalogue.worlds.flatMap((world) => world.levels.map((level) => level.file));
  const at = files.indexOf(file);
  if (at < 0) throw new Error(`${file} is not in the catalogue`);
  return 1 + at;
}

// Opens scene `index` at once (the probe) and waits until it is on screen.
async function openScene(page, index) {
  const opened = await page.evaluate(`Module.ccall('tilepath_probe_open_scene', 'number', ['number'], [${index}])`);
  if (opened !== 1) throw new Error(`the probe could not open scene ${index}`);
  return page.sceneShown(index);
}

// What the game does over `ms` of rest: frames run, frames drawn, and the
// WebGL draws and clears they made.
async function restFigures(page, ms) {
  const read = async () => ({
    probe: await page.probe(),
    gl: JSON.parse(await page.evaluate('JSON.stringify(window.tilepathGlCalls ?? null)')),
  });
  const before = await read();
  await sleep(ms);
  const after = await read();
  const figures = {
    frames: after.probe.frame - before.probe.frame,
    drawn: after.probe.drawn - before.probe.drawn,
    draws: after.gl && before.gl ? after.gl.draws - before.gl.draws : NaN,
    clears: after.gl && before.gl ? after.gl.clears - before.gl.clears : NaN,
  };
  const oneIn = figures.drawn > 0 ? ` (1 in ${(figures.frames / figures.drawn).toFixed(1)})` : '';
  figures.text = `${figures.frames} frames run, ${figures.drawn} drawn${oneIn}, ${figures.draws} draw calls, ${figures.clears} clears`;
  return figures;
}

// Scenes come in with a fade; a board settles. Rest begins after this.
const SETTLE_MS = 2000;
const REST_MS = 5000;

// --- the checks ---
if (options.shots) mkdirSync(options.shots, { recursive: true });

// The catalogue's first level and its solution by the desktop solver.
const theLevel = fixture(firstLevel);
// The phone page most checks share: one browser, one tab, the game playing
// on in it from one check to the next.
const phone = fixture(
  async () => {
    const browser = await launch();
    try {
      return { ...(await openGame(browser, { strict: true, init: countGlCalls })), browser };
    } catch (error) {
      await browser.close().catch(() => {});
      throw error;
    }
  },
  ({ browser }) => browser.close(),
);

const levelKnown = check(
  'the first level and its solution: the catalogue and the desktop solver',
  { uses: [theLevel] },
  async (level) => {
    console.log(`      ${level.file}: ${level.solution} (${level.points} points)`);
    return [];
  },
);
// What a check that plays the level starts from.
const withLevel = { uses: [theLevel], needs: [levelKnown] };

const started = check(
  'the game starts on the world menu without page errors, silent until touched',
  { uses: [phone] },
  async ({ page, load, errors }) => {
    await load();
    const state = await page.frames(10);
    const problems = [...errors];
    if (!state.running) problems.push('no engine is running');
    if (state.scene?.index !== MENU_SCENE) problems.push(`the first scene is ${JSON.stringify(state.scene)}`);
    if (state.audio !== 'closed') problems.push(`sound is ${state.audio} before any gesture`);
    return problems;
  },
);

// The other checks on the phone page start from the game running in it.
const onPhone = (name, options, body) => {
  if (typeof options === 'function') [options, body] = [{}, options];
  return check(name, { uses: [phone, ...(options.uses ?? [])], needs: [started, ...(options.needs ?? [])] }, body);
};

onPhone('the canvas fills the viewport at device scale 2', async ({ page }) => {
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

onPhone('WebGL 2 draws the world menu: the completion bar at the top, the open levels in blue', async ({ page, screenshot }) => {
  const state = await page.sceneShown(MENU_SCENE);
  const score = state.game.progress?.score;
  if (typeof score !== 'number') return [`the probe shows no progress: ${JSON.stringify(state.game)}`];
  const level = await theLevel.get().catch(() => null);
  const open = level ? level.openAtStart(score) : null;
  const png = await screenshot('menu.png');
  const { problems, levels } = checkMenu(png, VIEWPORT, open);
  // A fresh profile has earned nothing.
  const points = levels.map((button) => pointsShown(png, button));
  if (points.some((n) => n > 0)) problems.push(`a fresh profile's level buttons show points: ${points}`);
  return problems;
});

// The page makes the game's WebGL context before the program runs, and the
// program asks for one too: both from the page's one list of attributes.
onPhone('the canvas\'s WebGL 2 context has the attributes the page lists and the program asked for', async ({ page }) => {
  const seen = JSON.parse(
    await page.evaluate(
      'JSON.stringify((context => ({webgl2: context instanceof WebGL2RenderingContext,' +
        ' has: context && context.getContextAttributes(), listed: Module.tilepathContextAttributes}))' +
        '(document.getElementById("canvas").getContext("webgl2")))',
    ),
  );
  const asked = (await page.probe()).context;
  if (!seen.webgl2) return ['the canvas has no WebGL 2 context'];
  if (!seen.listed) return ['the page lists no attributes (Module.tilepathContextAttributes)'];
  if (!asked) return ['the probe shows no attributes the program asked for'];
  const problems = [];
  const { majorVersion, ...named } = asked;
  if (majorVersion !== 2) problems.push(`the program asked for WebGL ${majorVersion}`);
  for (const name of Object.keys(seen.listed)) {
    if (!(name in named)) problems.push(`the page lists ${name}, which the program does not ask for`);
  }
  for (const [name, value] of Object.entries(named)) {
    const [listed, has] = [seen.listed[name], seen.has[name]].map((v) => JSON.stringify(v));
    if (listed !== JSON.stringify(value)) problems.push(`${name}: the program asked for ${JSON.stringify(value)}, the page lists ${listed}`);
    if (has !== JSON.stringify(value)) problems.push(`${name}: the context has ${has}, the program asked for ${JSON.stringify(value)}`);
  }
  return problems;
});

onPhone('a touch swipe reaches the engine as one touch: began, moved, ended', async ({ page }) => {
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

onPhone('sound starts on the touch end', async ({ page }) => {
  const state = await page.waitFor('running sound', (s) => s.audio === 'running', 5000).catch(() => null);
  const last = state ?? (await page.probe());
  const problems = [];
  if (last.audio !== 'running') problems.push(`sound is ${last.audio}`);
  if (last.audioOpenedBy !== 'touchend') problems.push(`sound was opened by "${last.audioOpenedBy}"`);
  return problems;
});

onPhone('two fingers: separate touches; a cancelled one ends as canceled', async ({ page }) => {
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

onPhone('a mouse drag is a touch too', async ({ page, tab }) => {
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

onPhone('the page does not scroll, zoom or select text', async ({ page }) => {
  // A long vertical swipe and a double tap, which would scroll or zoom a
  // normal page.
  await page.touch('touchStart', [{ x: 200, y: 700, id: 5 }]);
  for (let y = 650; y >= 100; y -= 50) await page.touch('touchMove', [{ x: 200, y, id: 5 }]);
  await page.touch('touchEnd', []);
  // (Below the menu's buttons: a double tap must not start a level.)
  for (let i = 0; i < 2; i++) {
    await page.touch('touchStart', [{ x: 200, y: 800, id: 6 }]);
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

// Escape quits on the menu: it has a check of its own below.
onPhone('key presses arrive: arrows, Space, WASD; other keys stay the browser\'s', async ({ page, tab }) => {
  await page.evaluate('Module.tilepathProbe.clear()');
  const presses = [
    ['ArrowUp', 'Up'],
    ['ArrowDown', 'Down'],
    ['x', null],
    ['ArrowLeft', 'Left'],
    ['ArrowRight', 'Right'],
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

onPhone('the canvas follows a rotation to landscape', async ({ page, tab, screenshot }) => {
  const landscape = { width: VIEWPORT.height, height: VIEWPORT.width };
  await tab.setViewportSize(landscape);
  const want = [landscape.width * SCALE, landscape.height * SCALE];
  await page.waitFor(`a ${want} drawing buffer`, (s) => JSON.stringify(s.size) === JSON.stringify(want));
  await page.frames(3);
  const problems = checkMenu(await screenshot('landscape.png'), landscape).problems;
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

onPhone('a preference survives a page reload (IndexedDB)', async ({ page, load }) => {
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
  if (files && JSON.parse(files).some((f) => /\.tmp(-[A-Za-z0-9]{6})?$/.test(f))) {
    problems.push(`a temporary file was left: ${files}`);
  }
  await load();
  const after = await page.evaluate(`Module.tilepathProbe.getPref(${JSON.stringify(key)})`);
  if (after !== 4242) problems.push(`after the reload ${key} is ${after}, expected 4242`);
  return problems;
});

onPhone('an unreadable save is kept aside, and the menu says so until tapped', async ({ page, load, screenshot }) => {
  const problems = [];
  await page.evaluate('FS.writeFile("/data/save1.dqx", "not a save"); new Promise((done) => FS.syncfs(false, done))');
  await load();
  let state = await page.sceneShown(MENU_SCENE);
  const notice = state.game.menu?.notice ?? '';
  if (!/^Your saved progress could not be read; it was kept as save1\.dqx\.bad-\d+ and a fresh game started$/.test(notice)) {
    problems.push(`the menu's notice is "${notice}"`);
  }
  const files = JSON.parse(await page.evaluate('JSON.stringify(FS.readdir("/data"))'));
  if (!files.some((f) => f.startsWith('save1.dqx.bad-'))) problems.push(`the bad save is not kept aside: ${files}`);
  if (state.game.progress?.score !== 99) problems.push(`the progress is ${JSON.stringify(state.game.progress)}`);
  await screenshot('notice.png');
  // The notice sits at the foot of the screen, over the menu.
  await page.tap({ x: VIEWPORT.width / 2, y: VIEWPORT.height - (120 * VIEWPORT.width) / 1080 });
  state = await page.waitFor('the notice to close', (s) => s.game?.menu?.notice === '');
  if (state.scene?.index !== MENU_SCENE || state.game.changingScene) problems.push('the tap reached the menu under it');
  return problems;
});

// --- a level, played as the player would ---
let inLevel = false;
const opened = onPhone('tapping level 1 on the menu opens its level', withLevel, async ({ page, screenshot }, level) => {
  const { problems, play } = await openFirstLevel(page, level, screenshot, 'level.png');
  inLevel = Boolean(play);
  return problems;
});
touchChecks(onPhone, { ...withLevel, needs: [...withLevel.needs, opened] }, {
  tilepath: options.tilepath, contentDir: CONTENT_DIR, scale: SCALE, viewport: VIEWPORT,
});

onPhone('a tap on Hint shows the arrow of the solver\'s first move at once', withLevel, ({ page }, level) =>
  hintShowsItsArrow(page, inLevel ? level : null),
);

const solved = onPhone(
  'the solver\'s moves as touch swipes solve the level, and its end menu opens',
  withLevel,
  async ({ page, screenshot }, level) => {
    if (!inLevel) return ['the level did not open'];
    const problems = await solveLevel(page, level);
    await sleep(1500); // the end menu's opening
    await screenshot('end.png');
    return problems;
  },
);

onPhone(
  'the level\'s points survive a reload: in the saved progress and on the menu',
  { uses: [theLevel], needs: [solved] },
  async ({ page, load, screenshot }, level) => {
    await page.waitFor('the progress to reach IndexedDB', (s) => !s.data.syncing);
    await load();
    const state = await page.sceneShown(MENU_SCENE);
    const problems = [];
    const saved = state.game.progress?.levels?.find((l) => l.world === 0 && l.level === 1);
    if (saved?.points !== level.points) {
      problems.push(`after the reload the progress holds ${JSON.stringify(saved)}, expected ${level.points} points`);
    }
    const png = await screenshot('menu-progress.png');
    const menu = checkMenu(png, VIEWPORT, level.openAtStart(state.game.progress?.score ?? 0));
    problems.push(...menu.problems);
    const points = menu.levels.map((button) => pointsShown(png, button));
    const want = menu.levels.map((_, i) => (i === 0 ? level.points : 0));
    if (JSON.stringify(points) !== JSON.stringify(want)) {
      problems.push(`the level buttons show points ${points}, expected ${want}`);
    }
    return problems;
  },
);

// --- quitting: the tab stays, the game stops and offers to start again ---
// After a quit the engine is gone: no more frames to wait for.
async function closingScreen({ page, screenshot }, name) {
  const problems = [];
  const state = await page.probe();
  if (state.running) problems.push('the engine still runs');
  const view = JSON.parse(
    await page.evaluate(
      'JSON.stringify({shown: !document.getElementById("closed").hidden,' +
        ' text: document.getElementById("closed").textContent,' +
        ' canvas: getComputedStyle(document.getElementById("canvas")).display})',
    ),
  );
  if (!view.shown) problems.push('the closing screen is hidden');
  if (view.text !== 'Tilepath \u2014 tap to play again') problems.push(`the closing screen says "${view.text}"`);
  if (view.canvas !== 'none') problems.push(`the stopped game's canvas still shows (display ${view.canvas})`);
  const plain = colourShare(await screenshot(name), PAGE_BACKGROUND, 3).share;
  if (plain < 0.9) problems.push(`only ${pct(plain)} of the closing screen is the page's background`);
  const synced = await page.waitFor('saved data to reach IndexedDB', (s) => !s.data.syncing, 5000).catch(() => null);
  if (!synced) problems.push('what the game saved did not reach IndexedDB');
  return { problems, state };
}
// The closing screen ignores input that was on its way as the game quit.
const CLOSING_GUARD_MS = 600;

const closed = onPhone('Escape on the menu quits: the loop stops and the closing screen shows', async (game) => {
  const { page, tab, logged } = game;
  await page.sceneShown(MENU_SCENE);
  await page.evaluate('Module.tilepathProbe.clear()');
  const seen = logged('tilepath: closed');
  await tab.keyboard.press('Escape');
  await seen;
  const { problems, state } = await closingScreen(game, 'closed.png');
  if (JSON.stringify(state.keys) !== '["Escape"]') problems.push(`keys seen ${JSON.stringify(state.keys)}`);
  return problems;
});

onPhone('a tap on the closing screen starts the game again, the progress kept', { needs: [closed] }, async ({ page, logged }) => {
  await sleep(CLOSING_GUARD_MS);
  const running = logged('tilepath: running');
  await page.touch('touchStart', [{ x: VIEWPORT.width / 2, y: VIEWPORT.height / 2, id: 1 }]);
  await page.touch('touchEnd', []);
  await running;
  const state = await page.sceneShown(MENU_SCENE);
  const saved = state.game.progress?.levels?.find((l) => l.world === 0 && l.level === 1);
  const level = await theLevel.get().catch(() => null);
  return saved?.points === level?.points ? [] : [`after the restart the progress holds ${JSON.stringify(saved)}`];
});

onPhone('in a tab the menu offers no exit button (there is nothing to quit to)', async ({ page, screenshot }) => {
  const shown = await page.sceneShown(MENU_SCENE);
  if (shown.game.menu?.exitButton !== false) return [`in a tab the menu reports ${JSON.stringify(shown.game.menu)}`];
  const png = await screenshot();
  const right = findBoxes(png, BAR_BUTTON).filter((box) => box.y1 < 0.12 * png.height && box.x0 > 0.7 * png.width);
  return right.length ? [`a button shows at the top right: ${JSON.stringify(right)}`] : [];
});

onPhone('at rest the world menu draws at most 1 frame in 30, and nothing between (figures)', async ({ page }) => {
  await openScene(page, MENU_SCENE);
  await sleep(SETTLE_MS);
  const rest = await restFigures(page, REST_MS);
  console.log(`      menu at rest, ${REST_MS / 1000} s: ${rest.text}`);
  const problems = [];
  if (rest.frames < 30) problems.push(`only ${rest.frames} frames ran`);
  if (rest.drawn > rest.frames / 30 + 1) problems.push(`${rest.drawn} of ${rest.frames} frames drawn`);
  // A frame not drawn draws and clears nothing (the canvas keeps its picture).
  if (rest.drawn === 0 && rest.draws + rest.clears > 0) problems.push(`undrawn frames made ${rest.text}`);
  return problems;
});

onPhone('a belt level at rest draws its belts\' scroll in at most half the frames (figures)', async ({ page }) => {
  await openScene(page, sceneOfLevel('levels/w5/02.json'));
  await page.waitFor('the board at rest', (s) => s.game.level && !s.game.level.boardMoving);
  await sleep(SETTLE_MS);
  const rest = await restFigures(page, REST_MS);
  console.log(`      belt level at rest, ${REST_MS / 1000} s: ${rest.text}`);
  const problems = [];
  if (rest.frames < 30) problems.push(`only ${rest.frames} frames ran`);
  // Every other frame at most, or, when a loaded machine runs fewer than 48
  // frames a second, the scroll's own rate of at most 24 a second; with one
  // frame's slack, as at the menu. A scroll drawn every frame fails either
  // way.
  const allowed = Math.max(rest.frames / 2, (24 * REST_MS) / 1000) + 1;
  if (rest.drawn > allowed) problems.push(`${rest.drawn} of ${rest.frames} frames drawn`);
  if (rest.drawn === 0) problems.push('the belts do not scroll');
  return problems;
});

// The worst shipped board for the hint: the last but one level of the last
// world after a wrong first swipe (tests/solve/hint_test.cpp).
onPhone('the hint\'s search on the worst shipped board: frames to its answer (figure)', async ({ page, tab }) => {
  await openScene(page, sceneOfLevel('levels/w5/11.json'));
  await page.waitFor('the board at rest', (s) => s.game.level && !s.game.level.boardMoving);
  // A tap on Hint while the swipe's tiles still slide: "Thinking…" waits for
  // the rest, and the search then runs with the player waiting on it, from
  // the frame of the rest (the longest a tap at rest can wait).
  await tab.keyboard.press('ArrowRight');
  await page.waitFor('the swipe under way', (s) => s.game.level?.moves === 1);
  const unit = VIEWPORT.width / 1080;
  const at = { x: VIEWPORT.width / 2, y: VIEWPORT.height - 150 * unit };
  await page.touch('touchStart', [{ ...at, id: 1 }]);
  await page.frames(2);
  await page.touch('touchEnd', []);
  const state = await page.waitFor(
    'the hint for the board after the swipe',
    (s) => s.game.level?.moves === 1 && s.game.level.hint?.ready && !s.game.level.hint.thinking,
  );
  const { searchFrames, waitFrames, shows } = state.game.level.hint;
  console.log(
    `      hint on levels/w5/11.json after R (${shows}): ${searchFrames} frames from the rest to the answer ` +
      `(target 15); "Thinking…" showed ${waitFrames} frames from the tap, the slide's included`,
  );
  return typeof searchFrames === 'number' && searchFrames > 0
    ? []
    : [`the probe gives no frames: ${JSON.stringify(state.game.level)}`];
});

onPhone('every character the game drew is in its font (the web build\'s subset)', async ({ page }) => {
  const { text } = await page.probe();
  console.log(`      drawn: ${text.drawn}`);
  return text.missing === '' ? [] : [`no glyph for "${text.missing}"`];
});

onPhone('no page errors in the whole run', async ({ errors }) => errors);

// The site to ship plays without the test's probe, which only the test's
// build holds.
async function shippedWithoutProbe() {
  if (!options.shipped) return [];
  const problems = [];
  await withBrowser(async (browser) => {
    const context = await browser.newContext(PHONE);
    const tab = await context.newPage();
    const errors = [];
    tab.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
    const running = tab.waitForEvent('console', { predicate: (m) => m.text() === 'tilepath: running', timeout: STEP_TIMEOUT_MS });
    await tab.goto(options.shipped, { waitUntil: 'load' });
    await running;
    const left = await tab.evaluate(() => [
      typeof Module.tilepathProbe !== 'undefined' && 'Module.tilepathProbe',
      typeof Module._tilepath_probe_state !== 'undefined' && 'tilepath_probe_state',
      typeof Module._tilepath_daily_level !== 'undefined' && 'tilepath_daily_level',
    ].filter(Boolean));
    if (left.length) problems.push(`the shipped site holds ${left.join(', ')}`);
    const withProbe = await siteBuild(options.url);
    const shipped = await siteBuild(options.shipped);
    if (withProbe.version === shipped.version) problems.push('the test\'s site and the shipped one are the same build');
    const license = await fetch(new URL('fonts/LICENSE', options.shipped));
    if (license.status !== 200) problems.push(`the font's license is not in the site (${license.status})`);
    problems.push(...errors);
    await context.close();
  });
  return problems;
}

// --- checks with a browser of their own ---
check('the shipped site runs without the test\'s probe; the font\'s license is beside it', shippedWithoutProbe);
check('without WebGL 2 the page says so', withoutWebgl);
check('the server: the best encoding, caching by name, ranges, HEAD, 404, loopback', serverAnswers);
check('first and second visit over phone connections (figures)', visitFigures);
check('installable: the manifest with its icons, a service worker with this build', installable);
check('offline: a reload starts the game, a level is solved, the progress stays', withLevel, offlinePlay);
check('a new build replaces the installed one whole, the progress kept', newBuildReplacesTheOld);
check('started from the home screen the menu has no exit button', asInstalledApp);
check('the loading screen follows the bytes; a failed load says what and retries', loadingScreen);
check('the daily levels of a week: the page makes the desktop\'s, byte for byte (figures)', dailyWeek);
check('the Daily button opens the daily screen: streak, calendar; a tapped day plays (upright, sideways)', dailyScreenPlays);
check('Share: through the sheet where there is one, else copied to the clipboard, and said', dailyShare);
storageChecks(check, {
  launch, PHONE, Page, url: options.url, tilepath: options.tilepath, contentDir: CONTENT_DIR,
  checkMenu, findBoxes, cssCentre, BAR_BUTTON, VIEWPORT, MENU_SCENE, shots: options.shots,
});
addEditorChecks({ check, launch, openGame, viewport: VIEWPORT, scale: SCALE });

let first = null;
try {
  first = catalogueFirstLevel();
} catch {
  // reported by the case below
}
const brokenContent = [
  {
    what: 'catalogue',
    when: 'at start',
    file: 'catalogue.json',
    from: '"worlds"',
    to: '"wurlds"',
    says: 'Tilepath cannot start',
    runs: false,
  },
  {
    what: 'first level file',
    when: 'when the level opens',
    file: first?.level.file,
    from: '{',
    to: '#',
    says: `Tilepath cannot open level 1 of ${first?.world.name}`,
    runs: true,
  },
];
for (const broken of brokenContent) {
  check(`a broken ${broken.what}: one sentence on the page ${broken.when}, no crash`, () => withBrokenContent(broken));
}

await runner.run();
