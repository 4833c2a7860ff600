// The level editor in the browser, as a player on a phone uses it: a level
// built by real taps at 390x844 (blocks, roads, a field, map roads), checked,
// tried and solved, shared as a link, and the link opened in a fresh page
// that plays it. The probe (src/app/web_main.cpp) says where the buttons and
// the board's cells are on the screen; everything is done by touch.

const MENU_SCENE = 0;

// Adds the editor's checks to the runner. `tools` gives the page helpers of
// web_test.mjs.
export function addEditorChecks({ check, launch, openGame, viewport, scale }) {
  // Drawing-buffer pixels (y up) to the CSS pixels a touch is sent at.
  const css = ([x, y]) => ({ x: x / scale, y: viewport.height - y / scale });

  const tapButton = async (page, name) => {
    const state = await page.waitFor(`the button "${name}"`, (s) => s.game?.buttons?.[name]);
    await page.tap(css(state.game.buttons[name]));
    await page.frames(3);
  };
  const cellAt = (state, x, y) => {
    const cell = state.game.editor.cells.find((c) => c[0] === x && c[1] === y);
    if (!cell) throw new Error(`no cell (${x}, ${y}) on the editor's board`);
    return css([cell[2], cell[3]]);
  };
  const tapCell = async (page, x, y) => {
    const state = await page.waitFor('the editor', (s) => s.game?.editor && !s.game.changingScene);
    await page.tap(cellAt(state, x, y));
    await page.frames(3);
  };
  const place = async (page, tool, cells) => {
    await tapButton(page, `${tool} tool`);
    for (const [x, y] of cells) await tapCell(page, x, y);
  };
  const solveByDown = async (page) => {
    await page.waitFor('the level', (s) => s.game?.level && !s.game.level.boardMoving && !s.game.changingScene);
    const centre = { x: viewport.width / 2, y: viewport.height / 2 };
    await page.swipe(centre, { x: centre.x, y: centre.y + 100 });
    return page.waitFor('the level solved', (s) => s.game.level?.completed, 20000);
  };

  let link = null;
  const built = check('the editor: a level built by taps at 390x844, checked, tried, solved and shared', async () => {
    const browser = await launch();
    try {
      const { tab, page, load, errors, screenshot } = await openGame(browser, {
        // The phone's share sheet, as the page sees it: what it was handed.
        init: () => {
          window.tilepathShared = [];
          navigator.share = (data) => {
            window.tilepathShared.push(data.url);
            return Promise.resolve();
          };
        },
      });
      await load();
      await page.sceneShown(MENU_SCENE);
      const problems = [];
      await tapButton(page, 'Create button');
      await page.waitFor('the editor', (s) => s.game?.editor && !s.game.changingScene);
      // A 3 x 3 board: two fixed straights across the middle row, a stopper
      // at its end and a loose straight above it, a map road at each end.
      for (const button of ['narrower', 'narrower', 'narrower', 'lower', 'lower', 'lower']) {
        await tapButton(page, `${button} button`);
      }
      let state = await page.probe();
      if (JSON.stringify(state.game.editor.size) !== '[3,3]') problems.push(`the board is ${state.game.editor.size}`);
      await place(page, 'Fixed', [
        [0, 1],
        [1, 1],
      ]);
      await place(page, 'Straight', [
        [0, 1],
        [1, 1],
        [2, 2],
      ]);
      await place(page, 'Stopper', [[2, 1]]);
      await place(page, 'Map road', [
        [-1, 1],
        [3, 1],
      ]);
      state = await page.probe();
      const { blocks, fields, mapRoads } = state.game.editor;
      if (blocks !== 3 || fields !== 1 || mapRoads !== 2) {
        problems.push(`the taps made ${blocks} blocks, ${fields} fields, ${mapRoads} map roads: ${state.game.editor.message}`);
      }
      await tapButton(page, 'check button');
      state = await page.waitFor('the proof', (s) => s.game?.editor && !s.game.editor.checking && s.game.editor.movesTo3 > 0);
      if (state.game.editor.movesTo3 !== 1) problems.push(`the proof says ${state.game.editor.message}`);
      await page.frames(3);
      await screenshot('editor-proven.png');

      await tapButton(page, 'try button');
      state = await solveByDown(page);
      if (state.game.level.moves !== 1) problems.push(`the try took ${state.game.level.moves} moves`);
      await tab.keyboard.press('Escape');
      await page.waitFor('back in the editor', (s) => s.game?.editor && !s.game.changingScene);

      await tapButton(page, 'share button');
      const shared = await page.evaluate('JSON.stringify(window.tilepathShared)');
      const links = JSON.parse(shared);
      if (links.length !== 1 || !/#level=[A-Za-z0-9_-]+$/.test(links[0] ?? '')) {
        problems.push(`the share sheet was handed ${shared}`);
      } else {
        link = links[0];
        console.log(`      ${link.length - link.indexOf('#level=') - 7} characters: ${link.slice(link.indexOf('#'))}`);
      }
      return [...problems, ...errors];
    } finally {
      await browser.close().catch(() => {});
    }
  });

  check('the link opens in a fresh page: the board, its par, Play; it plays', { needs: [built] }, async () => {
    const browser = await launch();
    try {
      const { page, load, errors, screenshot } = await openGame(browser, { url: link });
      await load();
      const state = await page.waitFor('the shared level', (s) => s.game?.shared && !s.game.changingScene);
      const problems = [];
      if (state.game.shared.error) problems.push(`the link says: ${state.game.shared.error}`);
      if (state.game.shared.movesTo3 !== 1) problems.push(`the par is ${state.game.shared.movesTo3}`);
      await page.frames(3);
      await screenshot('shared-level.png');
      await tapButton(page, 'shared play');
      const solved = await solveByDown(page);
      if (solved.game.level.moves !== 1) problems.push(`it took ${solved.game.level.moves} moves`);
      return [...problems, ...errors];
    } finally {
      await browser.close().catch(() => {});
    }
  });
}
