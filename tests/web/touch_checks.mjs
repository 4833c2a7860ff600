// The answers to a touch, by real taps and swipes on the phone page, in the
// first level while it is at its start: a held button shows its press and
// lets it go on release, a swipe that moves nothing nudges the tiles for a
// moment without counting a move, and Undo takes a move back, the board
// (its blocks' cells and roads, as the page's probe gives them) and the
// count. web_test.mjs adds these to its checks, with its helpers:
//   touchChecks(onPhone, withLevel, helpers)
// where `helpers` holds tilepath (the desktop program, which says what each
// swipe does to the level), contentDir, scale and viewport.
import { execFileSync } from 'node:child_process';

import { fixture } from './runner.mjs';

const SWIPES = { U: [0, -1], D: [0, 1], L: [-1, 0], R: [1, 0] };
const STEP_TIMEOUT_MS = 30000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const pct = (share) => `${(share * 100).toFixed(1)} %`;

// The share of the pixels of `box` (PNG pixels from the top left, ends
// left out) that two pictures of the same size show differently: by more
// than `tolerance` in a channel.
function changedShare(a, b, box, tolerance = 24) {
  let changed = 0;
  let all = 0;
  for (let y = Math.max(0, box.y0); y < Math.min(a.height, box.y1); y++) {
    for (let x = Math.max(0, box.x0); x < Math.min(a.width, box.x1); x++) {
      const i = (y * a.width + x) * 4;
      all++;
      if (
        Math.abs(a.data[i] - b.data[i]) > tolerance ||
        Math.abs(a.data[i + 1] - b.data[i + 1]) > tolerance ||
        Math.abs(a.data[i + 2] - b.data[i + 2]) > tolerance
      ) {
        changed++;
      }
    }
  }
  return all ? changed / all : 0;
}

// The middle of the screen, where the board stands (the bars, the tip's
// panel and the buttons above and below it left out).
const boardBox = (png) => ({
  x0: Math.round(png.width * 0.1),
  x1: Math.round(png.width * 0.9),
  y0: Math.round(png.height * 0.22),
  y1: Math.round(png.height * 0.62),
});

// A button's face: a box round its centre as the probe gives it (drawing
// buffer pixels, y up), in PNG pixels.
function buttonBox(png, [x, y], half = { x: 36, y: 18 }) {
  const top = png.height - y;
  return { x0: Math.round(x - half.x), x1: Math.round(x + half.x), y0: Math.round(top - half.y), y1: Math.round(top + half.y) };
}

// While `act` runs and for `ms` from its start, the game's canvas as each
// animation frame in which the game drew leaves it (a screenshot takes
// longer than a short motion lasts; a frame the game did not draw reads
// black and is left out): how many drawn frames were read, and the largest
// share of the board in which one differed from the last drawn one.
async function boardChangesDuring(page, act, ms) {
  const watching = page.evaluate(`new Promise((resolve) => {
    const canvas = document.getElementById('canvas');
    const w = canvas.width, h = canvas.height;
    const grabber = new OffscreenCanvas(w, h).getContext('2d', { willReadFrequently: true });
    const x0 = Math.round(w * 0.1), x1 = Math.round(w * 0.9), y0 = Math.round(h * 0.22), y1 = Math.round(h * 0.62);
    const grab = () => { grabber.drawImage(canvas, 0, 0); return grabber.getImageData(x0, y0, x1 - x0, y1 - y0).data; };
    const share = (a, b) => {
      let changed = 0;
      for (let i = 0; i < a.length; i += 4) {
        if (Math.abs(a[i] - b[i]) > 24 || Math.abs(a[i + 1] - b[i + 1]) > 24 || Math.abs(a[i + 2] - b[i + 2]) > 24) changed++;
      }
      return changed / (a.length / 4);
    };
    const end = performance.now() + ${ms};
    const drawn = [];
    const look = () => {
      const now = grab();
      let blank = true;
      for (let i = 0; i < now.length && blank; i += 4 * 97) blank = now[i] === 0 && now[i + 1] === 0 && now[i + 2] === 0;
      if (!blank) drawn.push(now);
      if (performance.now() < end) {
        requestAnimationFrame(look);
        return;
      }
      let most = 0;
      for (const picture of drawn) most = Math.max(most, share(picture, drawn[drawn.length - 1]));
      resolve({ frames: drawn.length, most });
    };
    requestAnimationFrame(look);
  })`);
  await act();
  return watching;
}

// The CSS point of a probe's drawing-buffer point (y up).
const cssOf = (png, [x, y], scale) => ({ x: x / scale, y: (png.height - y) / scale });

export function touchChecks(onPhone, withLevel, h) {
  // What each swipe does to the first level at its start, as the desktop
  // plays it: one that moves nothing, one that counts a move and does not
  // solve it.
  const swipes = fixture(() => {
    if (!h.tilepath) throw new Error('no desktop program to play the level (--tilepath)');
    const still = [];
    const moving = [];
    for (const letter of Object.keys(SWIPES)) {
      const lines = execFileSync(
        h.tilepath,
        ['play', '--world', '0', '--level', '1', '--moves', letter, '--content-dir', h.contentDir],
        { encoding: 'utf8', timeout: STEP_TIMEOUT_MS, stdio: ['ignore', 'pipe', 'pipe'] },
      )
        .trim()
        .split('\n')
        .map((line) => JSON.parse(line));
      if (!lines[0].counted) still.push(letter);
      else if (!lines.at(-1).completed) moving.push(letter);
    }
    if (!still.length || !moving.length) throw new Error(`no swipe that moves nothing, or none that moves and does not solve (${still}; ${moving})`);
    return { still: still[0], moving: moving[0] };
  });

  // The level at rest, as the checks below start it and leave it.
  const atRest = (page, level) =>
    page.waitFor(
      'the level at rest',
      (s) => s.scene?.index === level.sceneIndex && !s.game.changingScene && s.game.level && !s.game.level.boardMoving,
    );
  // A swipe across the middle of the screen, in the direction of `letter`.
  const swipeOf = (letter, viewport) => {
    const from = { x: viewport.width / 2, y: viewport.height / 2 };
    const [dx, dy] = SWIPES[letter];
    return [from, { x: from.x + dx * 100, y: from.y + dy * 100 }];
  };

  onPhone('a held button shows its press (pixels differ while held) and lets go on release', withLevel, async (game, level) => {
    const { page } = game;
    let state = await atRest(page, level);
    if (state.game.level.moves !== 0) return [`the level starts with ${state.game.level.moves} moves`];
    const at = state.game.buttons['restart button'];
    if (!at) return ['no restart button on screen'];
    const before = await game.screenshot();
    const face = buttonBox(before, at);
    const where = cssOf(before, at, h.scale);
    await page.touch('touchStart', [{ ...where, id: 1 }]);
    await page.frames(4);
    const held = await game.screenshot();
    await page.touch('touchEnd', []);
    // A restart at the level's start: the same level again, behind the cover.
    await page.waitFor('the restart', (s) => s.game.changingScene, 5000).catch(() => null);
    state = await atRest(page, level);
    await page.frames(4);
    const after = await game.screenshot();
    const problems = [];
    const pressed = changedShare(before, held, face);
    const left = changedShare(before, after, face);
    console.log(`      the restart button's face: ${pct(pressed)} changed while held, ${pct(left)} after the release`);
    if (pressed < 0.2) problems.push(`only ${pct(pressed)} of the held button's face changed`);
    if (left > 0.02) problems.push(`${pct(left)} of the button's face still differs after the release`);
    if (state.game.level.moves !== 0) problems.push(`the restart left ${state.game.level.moves} moves`);
    return problems;
  });

  onPhone(
    'a swipe that moves nothing nudges the tiles: the board changes for a moment, no move is counted',
    { uses: [swipes, ...withLevel.uses], needs: withLevel.needs },
    async (game, { still }, level) => {
      const { page } = game;
      await atRest(page, level);
      const [from, to] = swipeOf(still, h.viewport);
      // A first swipe puts the level's tip away (its finger moves over the
      // board): the second one is watched.
      await page.swipe(from, to);
      await sleep(600);
      await atRest(page, level);
      const before = await game.screenshot();
      const { frames, most } = await boardChangesDuring(
        page,
        () => page.swipe(from, to),
        700,
      );
      await sleep(400);
      const state = await atRest(page, level);
      const back = changedShare(before, await game.screenshot(), boardBox(before));
      console.log(
        `      swipe ${still} on the board: ${frames} frames drawn, ${pct(most)} of the board moved at most, ${pct(back)} differs after it`,
      );
      const problems = [];
      if (most < 0.005) problems.push(`the board changed by ${pct(most)} at most over ${frames} drawn frames`);
      // A nudge moves the tiles' edges, not the whole board.
      if (most > 0.3) problems.push(`${pct(most)} of the board changed: more than a nudge`);
      if (back > 0.002) problems.push(`${pct(back)} of the board differs after the nudge`);
      if (state.game.level.moves !== 0) problems.push(`the swipe counted ${state.game.level.moves} moves`);
      return problems;
    },
  );

  onPhone(
    'Undo takes a move back: the board as it was (its blocks\' cells and roads) and the count at 0',
    { uses: [swipes, ...withLevel.uses], needs: withLevel.needs },
    async (game, { moving }, level) => {
      const { page } = game;
      const start = await atRest(page, level);
      const board = JSON.stringify(start.game.level.board);
      if (!start.game.level.board?.length) return ['the probe shows no board'];
      await page.swipe(...swipeOf(moving, h.viewport));
      await page.waitFor(`move 1 (${moving})`, (s) => s.game.level?.moves >= 1);
      let state = await atRest(page, level);
      await sleep(300);
      const moved = JSON.stringify(state.game.level.board);
      const at = state.game.buttons['undo button'];
      if (!at) return ['no undo button on screen after a move'];
      await page.tap(cssOf(await game.screenshot(), at, h.scale));
      await page.waitFor('the undo', (s) => s.game.level?.moves === 0 || s.game.changingScene);
      state = await atRest(page, level);
      const undone = JSON.stringify(state.game.level.board);
      console.log(`      swipe ${moving}: the board ${board} became ${moved}; after Undo ${undone}`);
      const problems = [];
      if (moved === board) problems.push(`the swipe ${moving} left the board as it was`);
      if (undone !== board) problems.push(`after Undo the board is ${undone}, not ${board}`);
      if (state.game.level.moves !== 0) problems.push(`after Undo the level counts ${state.game.level.moves} moves`);
      return problems;
    },
  );
}
