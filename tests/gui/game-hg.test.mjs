// Character merge in the real window: clicks on the canvas start a run, select tiles and
// merge a target; the panic key pauses it; screenshots of the board in both themes and both
// languages go to build/screenshots/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { desktop, stopDesktop, until, ROOT, withPageApp } from './harness.mjs';
import { clickCanvas, shootGameBoards, startByClick, hiddenFor } from './lib-games.mjs';

const SHOTS = path.join(ROOT, 'build/screenshots');

before(() => desktop({ compositor: true }));
after(() => stopDesktop());

// The centres of the tiles that make the first target: its own part tiles in Chinese, the
// first free tile of each letter in English; the first `n` of them.
const targetTiles = (app, n) => app.gameScope('hg', `(() => { const tg = HG.targets[0]; const taken = [];
  const tiles = tg.tiles || Array.from(tg.ch, (ch) => { const t = HG.tiles.find((x) => x.ch === ch && !taken.includes(x)); taken.push(t); return t; });
  const s = HG.grid.size;
  return tiles.slice(0, ${n}).map((t) => { const at = hgTilePos(t.idx); return [at.x + s / 2, at.y + s / 2]; }); })()`);

// The tray's fill near its left end, which no other board has there.
const TRAY_FILL = { light: [243, 241, 237], dark: [28, 34, 49] };

test('character merge plays with the pointer, pauses on the panic key, and looks right in both themes and languages', async () => {
  mkdirSync(SHOTS, { recursive: true });
  await withPageApp(async (app) => {
    await shootGameBoards(app, {
      game: 'hg', dir: SHOTS, at: [40, 345], fills: TRAY_FILL,
      play: async (lang) => {
        for (const [x, y] of await targetTiles(app, lang === 'zh' ? 1 : 2)) await clickCanvas(app, x, y);
        await until('tiles selected', async () => (await app.gameScope('hg', 'HG.sel.length')) > 0);
      },
    });

    // One whole target, then the panic key; the step lands while hidden and paused.
    await startByClick(app);
    for (const [x, y] of await targetTiles(app, 7)) await clickCanvas(app, x, y);
    await until('the target to score', async () => (await app.scope('score')) === 100);
    const { hidden, shown } = await hiddenFor(app, 500);
    assert.deepEqual(hidden, ['paused', true]);
    assert.deepEqual(shown, ['paused', 'Paused · R to restart']);
    assert.equal(await app.scope('score'), 100);
    assert.deepEqual(await app.gameScope('hg', '[HG.targets[0].done, HG.lock]'), [true, false]);
    assert.deepEqual(app.consoleProblems(), []);
  });
});
