// Card memory and the sliding puzzle in the real window: each starts by a mouse click, takes
// a few moves by mouse or keys, is photographed in both themes and languages, and pauses
// when the panic key hides the window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, sh, until, withPageApp } from './harness.mjs';
import { clickCanvas, screenshots, panicPause } from './lib-games.mjs';

before(() => desktop({ compositor: true }));
after(() => stopDesktop());

test('card memory starts by a click, turns cards by mouse and pauses on the panic key', async () => {
  await withPageApp(async (app) => {
    await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
    await app.scope("switchGame('memory'); setDiff('memory', 'normal'); refreshForGame()");
    const mem = (src) => app.gameScope('memory', src);
    const centre = async (i) => mem(`(() => { const L = memLayout(); const c = memCardAt(L, ${i});
      return [c.x + L.cw / 2, c.y + L.ch / 2]; })()`);

    await clickCanvas(app, 180, 200);
    await until('the run to start', async () => (await app.scope('runState')) === 'running');
    assert.deepEqual(await mem('[MEM.cards.filter((c) => c.open).length, MEM.moves]'), [0, 0]);

    // A pair, then one more card face up.
    const [[a, b], [c]] = await mem(`(() => { const s = MEM.cards.map((c) => c.sym);
      const a = s.findIndex((x, i) => s.indexOf(x) !== i); const first = s.indexOf(s[a]);
      const c = s.findIndex((x) => x !== s[a]); return [[first, a], [c]]; })()`);
    for (const i of [a, b, c]) await clickCanvas(app, ...(await centre(i)));
    await until('the pair and the third card', async () =>
      JSON.stringify(await mem('[MEM.matched, MEM.flip.slice(), MEM.moves, score]')) === JSON.stringify([2, [c], 1, 50]));

    await screenshots(app, 'memory');
    await panicPause(app);
    assert.deepEqual(app.consoleProblems(), []);
  });
});

test('the sliding puzzle starts by a click, slides by keys and mouse and pauses on the panic key', async () => {
  await withPageApp(async (app) => {
    await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
    await app.scope("switchGame('puzzle'); setDiff('puzzle', 'normal'); refreshForGame()");
    const pz = (src) => app.gameScope('puzzle', src);

    await clickCanvas(app, 180, 200);
    await until('the run to start', async () => (await app.scope('runState')) === 'running');
    assert.equal(await pz('PZ.moves'), 0);

    // Keys that can move from where the blank is: each press is one slide.
    let moves = 0;
    for (const [key, ok] of [['Down', 'Math.floor(b / 4) > 0'], ['Right', 'b % 4 > 0'], ['Up', 'Math.floor(b / 4) < 3']]) {
      if (!(await pz(`(() => { const b = PZ.tiles.indexOf(0); return ${ok}; })()`))) continue;
      await sh('xdotool', ['key', key]);
      moves++;
      await until(`${key} to slide a tile`, async () => (await pz('PZ.moves')) === moves);
    }
    // A click on the tile left or right of the blank.
    const target = await pz(`(() => { const b = PZ.tiles.indexOf(0); const i = b % 4 ? b - 1 : b + 1;
      const L = pzLayout(); return [i, PZ.tiles[i], L.ox + (i % 4) * (L.cell + L.gap) + L.cell / 2, L.oy + Math.floor(i / 4) * (L.cell + L.gap) + L.cell / 2]; })()`);
    await clickCanvas(app, target[2], target[3]);
    await until('the click to slide a tile', async () => (await pz('PZ.moves')) === moves + 1);
    assert.equal(await pz(`PZ.tiles.indexOf(0)`), target[0]);
    assert.ok(moves >= 2, `${moves} key slides`);

    await screenshots(app, 'puzzle');
    await panicPause(app);
    assert.deepEqual(app.consoleProblems(), []);
  });
});
