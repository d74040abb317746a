// The word builder in the real window: clicks on the canvas start a run, fill slots and
// solve a word; the panic key pauses it; screenshots of the board in both themes and both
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

// The centres of free tiles spelling the first `n` characters of the answer.
const answerTiles = (app, n) => app.gameScope('word', `(() => { const L = wbLayout(); const taken = [];
  for (const ch of Array.from(WB.answer).slice(0, ${n})) taken.push(WB.tiles.find((x) => x.ch === ch && !x.used && !taken.includes(x.id)).id);
  return taken.map((i) => { const r = wbTileRect(L, i); return [r.x + L.size / 2, r.y + L.size / 2]; }); })()`);

// The fill of the last empty slot, which no other board has there.
const SLOT_FILL = { light: [238, 238, 235], dark: [35, 44, 59] };

test('the word builder plays with the pointer, pauses on the panic key, and looks right in both themes and languages', async () => {
  mkdirSync(SHOTS, { recursive: true });
  await withPageApp(async (app) => {
    await shootGameBoards(app, {
      game: 'word', dir: SHOTS, at: [282, 320], fills: SLOT_FILL,
      play: async (lang) => {
        for (const [x, y] of await answerTiles(app, 2)) await clickCanvas(app, x, y);
        await until('two slots filled', async () => (await app.gameScope('word', 'WB.slots.filter((s) => s !== null).length')) === 2);
      },
    });

    // A whole word, then the panic key; the step lands while hidden and paused.
    await startByClick(app);
    for (const [x, y] of await answerTiles(app, 4)) await clickCanvas(app, x, y);
    await until('the word to score', async () => (await app.scope('score')) === 100);
    const { hidden, shown } = await hiddenFor(app, 700);
    assert.deepEqual(hidden, ['paused', true]);
    assert.deepEqual(shown, ['paused', 'Paused · R to restart']);
    assert.equal(await app.scope('score'), 100);
    assert.equal(await app.gameScope('word', 'WB.level'), 2);
    assert.deepEqual(app.consoleProblems(), []);
  });
});
