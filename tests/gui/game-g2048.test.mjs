// 2048 in the real window: started and played by keys, pictured in both themes, paused by
// the panic key.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, sh, until, sleep, screenshot, withPageApp } from './harness.mjs';
import { focus } from './lib-games.mjs';

before(() => desktop());
after(() => stopDesktop());

test('2048 starts, slides by keys, looks right in both themes and pauses on the panic key', async () => {
  await withPageApp(async (app) => {
    await app.scope("THEME = 'light'; applyTheme(); switchGame('g2048')");
    await focus(app);
    await sh('xdotool', ['key', 'space']);
    await until('2048 to run', async () => (await app.scope('runState')) === 'running');
    const board = () => app.gameScope('g2048', 'JSON.stringify(GM.board)');
    const start = await board();
    let before = start;
    // Each direction twice: at least one of them moves any board of two tiles.
    for (const key of ['Left', 'Up', 'Right', 'Down', 'a', 'w', 'd', 's']) {
      await sh('xdotool', ['key', key]);
      await sleep(260);  // past the slide, so the next key is taken
    }
    assert.notEqual(await board(), start, 'the keys moved the tiles');
    assert.equal(await app.gameScope('g2048', 'GM.anim'), null);
    assert.ok(await app.gameScope('g2048', 'GM.board.flat().filter((v) => v).length') >= 3, 'new tiles came');
    await screenshot(app, 'g2048-light.png');
    await app.scope("THEME = 'dark'; applyTheme()");
    await screenshot(app, 'g2048-dark.png');

    // A key, then the panic key inside the slide: the run pauses on the final board.
    before = await board();
    for (const key of ['Left', 'Up', 'Right', 'Down']) {
      await sh('xdotool', ['key', key]);
      if ((await board()) !== before) break;
    }
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(false);
    assert.deepEqual(await app.scope('[runState, paused]'), ['paused', true]);
    assert.deepEqual(await app.gameScope('g2048', '[GM.anim, GM.animRaf]'), [null, 0]);
    const paused = await board();
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(true);
    await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
    await sh('xdotool', ['key', 'Left']);
    assert.equal(await board(), paused, 'no move while paused');
    await screenshot(app, 'g2048-dark-paused.png');
    assert.deepEqual(app.consoleProblems(), []);
  });
});
