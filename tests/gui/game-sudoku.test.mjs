// Sudoku in the real window: a start click, a cell selected with the pointer, digits from the
// keyboard, screenshots in both themes and languages, and the panic key pausing the run.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, sh, until, withPageApp } from './harness.mjs';
import { clickCanvas, screenshots, startByClick } from './lib-games.mjs';

before(() => desktop());
after(() => stopDesktop());

test('sudoku: a click selects a blank, digit keys write, the panic key pauses', async () => {
  await withPageApp(async (app) => {
    await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
    await app.scope(`setDiff('sudoku', 'hard'); switchGame('sudoku'); 1`);
    await startByClick(app);
    const blanks = await app.gameScope('sudoku', `(() => { const out = [];
      for (let r = 0; r < 9; r++) for (let c = 0; c < 9; c++) if (!SU.given[r][c]) out.push([r, c]);
      return out; })()`);
    assert.equal(blanks.length, 50);
    let written = 0;
    for (const [[r, c], key] of [[blanks[0], '3'], [blanks[1], '7'], [blanks[2], '5']]) {
      await clickCanvas(app, 27 + (c + 0.5) * 34, 49 + (r + 0.5) * 34);
      await until('the selection', async () => (await app.gameScope('sudoku', 'SU.sel')) === r * 9 + c);
      await sh('xdotool', ['key', key]);
      written++;
      await until('the entry', async () => (await app.scope('score')) === written);
      assert.equal(await app.gameScope('sudoku', `SU.board[${r}][${c}]`), Number(key.slice(-1)));
    }
    await screenshots(app, 'sudoku');
    await app.scope(`THEME = 'light'; applyLang('zh'); 1`);
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(false);
    assert.deepEqual(await app.scope('[runState, running, paused]'), ['paused', true, true]);
    assert.deepEqual(app.consoleProblems(), []);
  });
});
