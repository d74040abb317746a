// Five in a row in the real window: a start click, a few stones with the computer's replies,
// screenshots in both themes and languages, and the panic key pausing the run.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, sh, until, withPageApp } from './harness.mjs';
import { clickCanvas, screenshots } from './lib-games.mjs';

before(() => desktop());
after(() => stopDesktop());

test('five in a row: clicks place black, the computer answers, the panic key pauses', async () => {
  await withPageApp(async (app) => {
    await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
    await app.scope(`setDiff('gomoku', 'normal'); switchGame('gomoku'); 1`);
    assert.deepEqual(await app.scope('[game, runState]'), ['gomoku', 'ready']);
    assert.equal(await app.gameScope('gomoku', 'GM.size'), 11);
    const at = (r, c) => [35 + c * 29, 44 + r * 29];
    await clickCanvas(app, 10, 340); // off the board: any click starts
    await until('the run to start', async () => (await app.scope('runState')) === 'running');
    assert.equal(await app.gameScope('gomoku', 'GM.board.flat().filter(Boolean).length'), 0);
    for (const [r, c] of [[5, 5], [4, 4], [6, 6]]) {
      const before = await app.gameScope('gomoku', 'GM.board.flat().filter(Boolean).length');
      if (await app.gameScope('gomoku', `GM.board[${r}][${c}]`)) continue;
      await clickCanvas(app, ...at(r, c));
      await until('the reply', async () => (await app.gameScope('gomoku', 'GM.board.flat().filter(Boolean).length')) === before + 2);
      assert.equal(await app.gameScope('gomoku', `GM.board[${r}][${c}]`), 1);
      assert.equal(await app.gameScope('gomoku', 'GM.turn'), 'player');
    }
    assert.equal(await app.scope('msgEl.textContent'), await app.scope("t('gm.turn')"));
    await screenshots(app, 'gomoku');
    await app.scope(`THEME = 'light'; applyLang('zh'); 1`);
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(false);
    assert.deepEqual(await app.scope('[runState, running, paused]'), ['paused', true, true]);
    assert.deepEqual(app.consoleProblems(), []);
  });
});
