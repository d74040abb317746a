// Minesweeper in the real window: started by a right-click flag, dug by the mouse, paused by
// the panic key, lost on a mine; pictured in both themes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, sh, until, screenshot, withPageApp } from './harness.mjs';
import { focus } from './lib-games.mjs';

before(() => desktop());
after(() => stopDesktop());

test('minesweeper starts by a flag, digs by the mouse, pauses on the panic key and shows every mine at a loss', async () => {
  await withPageApp(async (app) => {
    await app.scope("THEME = 'light'; applyTheme(); switchGame('mine')");
    const id = await app.windowId();
    await focus(app);
    const box = await app.scope('(() => { const b = cv.getBoundingClientRect(); return [b.left, b.top, b.width / 9]; })()');
    // A cell's middle in window coordinates (the page is shown at scale 1).
    const clickCell = async (r, c, button) => {
      const x = Math.round(box[0] + (c + 0.5) * box[2]);
      const y = Math.round(box[1] + (r + 0.5) * box[2]);
      await sh('xdotool', ['mousemove', '--window', id, String(x), String(y), 'click', button]);
    };
    const cells = (test) => app.gameScope('mine', `M.grid.flatMap((row, r) => row.flatMap((x, c) => (${test})(x) ? [[r, c]] : []))`);

    await clickCell(0, 0, '3');
    await until('the flag to start the run', async () => (await app.scope('runState')) === 'running');
    assert.deepEqual(await app.gameScope('mine', '[M.flags, M.grid[0][0].flag, M.started]'), [1, true, false]);
    await clickCell(4, 4, '1');
    await until('the first dig', () => app.gameScope('mine', 'M.started'));
    const opened = await app.gameScope('mine', 'M.openCount');
    assert.ok(opened >= 1);
    assert.equal(await app.gameScope('mine', 'M.grid[4][4].n'), 0, 'normal: the first dig opens its zone');
    // Two more flags on closed cells.
    for (const [r, c] of (await cells('(x) => !x.open && !x.flag')).slice(0, 2)) await clickCell(r, c, '3');
    await until('three flags', async () => (await app.gameScope('mine', 'M.flags')) === 3);
    await screenshot(app, 'mine-light.png');

    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(false);
    assert.deepEqual(await app.scope('[runState, paused]'), ['paused', true]);
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(true);
    await sh('xdotool', ['windowactivate', '--sync', id]);
    const [safe] = await cells('(x) => !x.open && !x.flag && !x.mine');
    await clickCell(safe[0], safe[1], '1');
    assert.deepEqual(await app.gameScope('mine', '[M.openCount, M.over]'), [opened, false], 'paused: no dig');
    await sh('xdotool', ['key', 'space']);
    await until('the run to resume', async () => (await app.scope('runState')) === 'running');

    const [mine] = await cells('(x) => x.mine && !x.flag');
    await clickCell(mine[0], mine[1], '1');
    await until('the loss', async () => (await app.scope('runState')) === 'over');
    assert.deepEqual(await cells('(x) => x.mine && !x.open'), []);
    await screenshot(app, 'mine-light-lost.png');
    await app.scope("THEME = 'dark'; applyTheme()");
    await screenshot(app, 'mine-dark-lost.png');
    assert.deepEqual(app.consoleProblems(), []);
  });
});
