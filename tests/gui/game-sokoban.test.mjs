// Box pushing in the real window: a run starts on Space, the figure walks and pushes by the
// arrow keys, the board is photographed in both themes and languages, and the panic key pauses.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, sh, until, withPageApp } from './harness.mjs';
import { screenshots, panicPause } from './lib-games.mjs';

before(() => desktop({ compositor: true }));
after(() => stopDesktop());

test('box pushing walks and pushes by keys and pauses on the panic key', async () => {
  await withPageApp(async (app) => {
    await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
    await app.scope("switchGame('sokoban'); setDiff('sokoban', 'normal'); refreshForGame()");
    const sk = (src) => app.gameScope('sokoban', src);
    await sh('xdotool', ['key', 'space']);
    await until('the run to start', async () => (await app.scope('runState')) === 'running');
    // A known level: two pushes to the right solve it.
    await sk(`SK.pack[0] = ['#######', '#@$ . #', '#     #', '#######']; SK.level = 0; skLoad(0); skDraw()`);
    await sh('xdotool', ['key', 'Right']);
    await until('one push', async () => (await sk('SK.steps')) === 1);
    await sh('xdotool', ['key', 'Right']);
    await until('the level solved', async () => (await sk('SK.level')) === 1);
    assert.deepEqual(await app.scope("[score, msgEl.textContent === t('soko.win', { n: 1 })]"), [100, true]);
    await sh('xdotool', ['key', 'd', 's']);
    await screenshots(app, 'sokoban');
    await panicPause(app);
    assert.deepEqual(app.consoleProblems(), []);
  });
});
