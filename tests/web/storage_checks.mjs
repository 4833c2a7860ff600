// The progress as the browser keeps it, played as a player would: two tabs of
// one browser that solve levels in turn, a reload or a closed tab at once
// after a solve, and a reset after a visit's solves. web_test.mjs adds these to its checks, with
// its helpers:
//   storageChecks(check, helpers)
// where `helpers` holds launch, PHONE, Page, url, tilepath, contentDir,
// checkMenu, findBoxes, cssCentre, BAR_BUTTON, VIEWPORT, MENU_SCENE and
// shots (a folder for screenshots, or null).
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { fixture } from './runner.mjs';

const SWIPES = { U: [0, -1], D: [0, 1], L: [-1, 0], R: [1, 0] };
const STEP_TIMEOUT_MS = 30000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const levelsOf = (state) =>
  (state.game.progress?.levels ?? [])
    .filter((l) => l.world === 0)
    .map((l) => l.level)
    .sort((a, b) => a - b);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

export function storageChecks(check, h) {
  // Levels 1 to 4 of the first world are open from the start: their
  // solutions by the desktop solver.
  const solutions = fixture(() => {
    if (!h.tilepath) throw new Error('no desktop program to solve the levels (--tilepath)');
    const plans = [];
    for (let n = 1; n <= 4; n++) {
      const output = execFileSync(
        h.tilepath,
        ['solve', '--world', '0', '--level', String(n), '--content-dir', h.contentDir],
        { encoding: 'utf8', timeout: STEP_TIMEOUT_MS, stdio: ['ignore', 'pipe', 'pipe'] },
      );
      const solution = output.split('\n')[0].trim();
      if (!/^[UDLR]+$/.test(solution)) throw new Error(`the solver says "${solution}" for level ${n}`);
      plans.push({ n, solution });
    }
    return plans;
  });
  const withPlans = { uses: [solutions] };

  // A tab of `context` with the game running on its menu.
  const openTab = async (context) => {
    const tab = await context.newPage();
    tab.setDefaultTimeout(STEP_TIMEOUT_MS);
    const errors = [];
    tab.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
    tab.on('crash', () => errors.push('the page crashed'));
    const page = new h.Page(tab, await context.newCDPSession(tab));
    const load = async (reload = false) => {
      const running = tab.waitForEvent('console', { predicate: (m) => m.text() === 'tilepath: running' });
      running.catch(() => {});
      if (reload) await tab.reload({ waitUntil: 'load' });
      else await tab.goto(h.url, { waitUntil: 'load' });
      await running;
      return page.sceneShown(h.MENU_SCENE);
    };
    await load();
    return { tab, page, load, errors };
  };
  const screenshotOf = async (tab, name = null) => {
    const shot = await tab.screenshot();
    if (name && h.shots) writeFileSync(join(h.shots, name), shot);
    return (await import('pngjs')).PNG.sync.read(shot);
  };

  // Taps level `n` on the menu and waits for its scene.
  const open = async ({ tab, page }, n) => {
    await page.sceneShown(h.MENU_SCENE);
    const { levels } = h.checkMenu(await screenshotOf(tab), h.VIEWPORT);
    if (levels.length < n) throw new Error(`only ${levels.length} open level buttons on the menu`);
    await page.tap(h.cssCentre(levels[n - 1]));
    await page.sceneShown(n);
  };
  // Opens level `plan.n` and plays its solution, each move once the board
  // is at rest. `beforeLast` runs before the last swipe, after which play
  // returns at once (the page may go); otherwise once the last move counts.
  const play = async (tabOf, plan, beforeLast = null) => {
    const { tab, page } = tabOf;
    await tab.bringToFront();
    await open(tabOf, plan.n);
    const centre = { x: h.VIEWPORT.width / 2, y: h.VIEWPORT.height / 2 };
    for (const [i, letter] of [...plan.solution].entries()) {
      await page.waitFor('the board at rest', (s) => s.game.level && !s.game.level.boardMoving);
      const [dx, dy] = SWIPES[letter];
      const to = { x: centre.x + dx * 100, y: centre.y + dy * 100 };
      if (i === plan.solution.length - 1 && beforeLast) {
        await beforeLast();
        // The page may go while the swipe is seen.
        await page.swipe(centre, to).catch(() => {});
        return;
      }
      await page.swipe(centre, to);
      await page.waitFor(`move ${i + 1}`, (s) => !s.game.level || s.game.level.moves >= i + 1, 15000);
    }
  };
  // Plays the level to its end menu and goes back to the menu.
  const solve = async (tabOf, plan) => {
    await play(tabOf, plan);
    await tabOf.page.waitFor('the end menu', (s) => s.game.level?.endMenu, 20000);
    await tabOf.tab.keyboard.press('Escape');
    return tabOf.page.sceneShown(h.MENU_SCENE);
  };
  const storedFiles = async (page) =>
    JSON.parse(await page.evaluate('JSON.stringify(FS.readdir("/data").filter((f) => f[0] != "."))'));

  check('two tabs of one browser keep each other\'s progress, files and preferences', withPlans, async (plans) => {
    const browser = await h.launch();
    try {
      const context = await browser.newContext(h.PHONE);
      // Both open before either has saved anything.
      const a = await openTab(context);
      const b = await openTab(context);
      const problems = [];
      // What only tab A has: a file it kept aside and a preference; tab B
      // writes its own preference and, at every level it opens, the
      // remembered world.
      await a.page.evaluate('FS.writeFile("/data/save1.dqx.bad-1000", "kept by tab A")');
      if (!(await a.page.evaluate('Module.tilepathProbe.setPref("webTest.tabA", 11)'))) problems.push('tab A could not set a preference');
      if (!(await b.page.evaluate('Module.tilepathProbe.setPref("webTest.tabB", 22)'))) problems.push('tab B could not set a preference');
      const turns = [
        [a, 'A', plans[0]],
        [b, 'B', plans[1]],
        [a, 'A', plans[2]],
        [b, 'B', plans[3]],
      ];
      for (const [tabOf, name, plan] of turns) {
        const state = await solve(tabOf, plan);
        const want = plans.slice(0, plan.n).map((p) => p.n);
        if (!same(levelsOf(state), want)) {
          problems.push(`tab ${name}'s menu after level ${plan.n} shows levels ${levelsOf(state)}, expected ${want}`);
        }
      }
      await b.page.waitFor('tab B\'s progress stored', (s) => !s.data.syncing);
      // Tab A, which saved nothing since, shows tab B's last level when it
      // next shows the menu.
      await a.tab.bringToFront();
      await open(a, 1);
      await a.tab.keyboard.press('Escape');
      const shown = await a.page.sceneShown(h.MENU_SCENE);
      if (!same(levelsOf(shown), [1, 2, 3, 4])) problems.push(`tab A's menu shows levels ${levelsOf(shown)} after tab B's last, expected 1 to 4`);
      for (const [tabOf, name] of [
        [a, 'A'],
        [b, 'B'],
      ]) {
        const state = await tabOf.load(true);
        if (!same(levelsOf(state), [1, 2, 3, 4])) problems.push(`after a reload tab ${name} has levels ${levelsOf(state)}, expected 1 to 4`);
        const files = await storedFiles(tabOf.page);
        if (!files.includes('save1.dqx.bad-1000')) problems.push(`after a reload tab ${name} lost tab A's kept-aside file: ${files}`);
        for (const [key, value] of [
          ['webTest.tabA', 11],
          ['webTest.tabB', 22],
        ]) {
          const got = await tabOf.page.evaluate(`Module.tilepathProbe.getPref("${key}")`);
          if (got !== value) problems.push(`after a reload tab ${name} has ${key} = ${got}, expected ${value}`);
        }
      }
      return [...problems, ...a.errors, ...b.errors];
    } finally {
      await browser.close().catch(() => {});
    }
  });

  // Armed before the last move of level `n`: the page does `then` in the
  // first turn of its event loop that sees the level in the progress.
  const whenSaved = (page, n, then) =>
    page.evaluate(`(() => {
      const watch = () => {
        const game = Module.tilepathProbe.state().game;
        const levels = (game.progress && game.progress.levels) || [];
        if (levels.some((l) => l.world === 0 && l.level === ${n})) ${then};
        else setTimeout(watch, 0);
      };
      watch();
    })()`);

  check('a reload or a closed tab at once after a solve keeps the level', withPlans, async (plans) => {
    const browser = await h.launch();
    try {
      const context = await browser.newContext(h.PHONE);
      let tabOf = await openTab(context);
      const problems = [];
      let recovered = 0;
      for (const plan of plans.slice(0, 3)) {
        const armed = () => whenSaved(tabOf.page, plan.n, 'location.reload()');
        const running = tabOf.tab.waitForEvent('console', { predicate: (m) => m.text() === 'tilepath: running' });
        running.catch(() => {});
        await play(tabOf, plan, armed);
        await running;
        // A finger the reload cut off is let go.
        await tabOf.page.touch('touchCancel', []).catch(() => {});
        const state = await tabOf.page.sceneShown(h.MENU_SCENE);
        if (state.data.recovered > 0) recovered++;
        const want = plans.slice(0, plan.n).map((p) => p.n);
        if (!same(levelsOf(state), want)) problems.push(`after the reload at once after level ${plan.n}: levels ${levelsOf(state)}, expected ${want}`);
      }
      // The tab closed as soon as the test hears of the save.
      const saved = tabOf.tab.waitForEvent('console', { predicate: (m) => m.text() === 'storage check: saved' });
      saved.catch(() => {});
      await play(tabOf, plans[3], () => whenSaved(tabOf.page, 4, 'console.log("storage check: saved")'));
      await saved;
      const errors = tabOf.errors;
      await tabOf.tab.close();
      tabOf = await openTab(context);
      const state = await tabOf.page.sceneShown(h.MENU_SCENE);
      if (state.data.recovered > 0) recovered++;
      if (!same(levelsOf(state), [1, 2, 3, 4])) problems.push(`a tab opened after one closed at once after level 4 has levels ${levelsOf(state)}, expected 1 to 4`);
      // The page went before the merge (the write kept under a name of its
      // own, merged at the next start) or after it.
      console.log(`      rounds whose write was merged at the next start: ${recovered} of 4`);
      return [...problems, ...errors, ...tabOf.errors];
    } finally {
      await browser.close().catch(() => {});
    }
  });

  check('Reset progress after three solves in one visit resets, and a reload keeps it reset', withPlans, async (plans) => {
    const browser = await h.launch();
    try {
      const context = await browser.newContext(h.PHONE);
      const tabOf = await openTab(context);
      const { tab, page } = tabOf;
      for (const plan of plans.slice(0, 3)) await solve(tabOf, plan);
      const problems = [];
      // Settings is the bar's top left button; its pages take the arrows
      // and Space: Reset progress is the third button, Reset the first.
      const png = await screenshotOf(tab);
      const top = h.findBoxes(png, h.BAR_BUTTON).filter((box) => box.y1 < 0.12 * png.height);
      if (top.length === 0) return ['no buttons at the top of the menu bar'];
      await page.tap(h.cssCentre(top.reduce((x, y) => (y.x0 < x.x0 ? y : x))));
      await page.frames(3);
      for (const [i, key] of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'Space', 'ArrowDown', 'Space'].entries()) {
        await tab.keyboard.press(key);
        await page.frames(2);
        if (i === 4) await screenshotOf(tab, 'reset-confirm.png');
      }
      await sleep(500);
      let state = await page.sceneShown(h.MENU_SCENE);
      const fresh = (s) => s.game.progress?.score === 99 && levelsOf(s).length === 0;
      if (!fresh(state)) problems.push(`after the reset the progress is ${JSON.stringify(state.game.progress)}`);
      const files = await storedFiles(page);
      if (!files.some((f) => f.startsWith('save1.dqx.reset-'))) problems.push(`the old save is not kept aside: ${files}`);
      await page.waitFor('the reset stored', (s) => !s.data.syncing);
      state = await tabOf.load(true);
      if (!fresh(state)) problems.push(`after a reload the progress is ${JSON.stringify(state.game.progress)}`);
      const after = await storedFiles(page);
      if (!after.some((f) => f.startsWith('save1.dqx.reset-'))) problems.push(`after a reload the kept copy is gone: ${after}`);
      return [...problems, ...tabOf.errors];
    } finally {
      await browser.close().catch(() => {});
    }
  });
}
