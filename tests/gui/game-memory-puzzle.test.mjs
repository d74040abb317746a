// Card memory and the sliding puzzle in the real window: each starts by a mouse click, takes
// a few moves by mouse or keys, is photographed in both themes and languages, and pauses
// when the panic key hides the window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { desktop, stopDesktop, sh, until, sleep, ROOT, withPageApp } from './harness.mjs';

const SHOTS = path.join(ROOT, 'build/screenshots');

before(() => desktop({ compositor: true }));
after(() => stopDesktop());

// A real mouse click at a point of the canvas given in drawing units.
async function clickCanvas(app, x, y) {
  const [cx, cy] = await app.scope(`(() => { const b = cv.getBoundingClientRect();
    return [Math.round(b.left + ${x} * b.width / 360), Math.round(b.top + ${y} * b.height / 360)]; })()`);
  await sh('xdotool', ['mousemove', '--window', await app.windowId(), String(cx), String(cy), 'click', '1']);
}

// Both themes and both languages of the board as it stands, taken from the screen.
async function screenshots(app, id) {
  mkdirSync(SHOTS, { recursive: true });
  const info = await sh('xwininfo', ['-id', await app.windowId()]);
  const v = (k) => Number(new RegExp(`${k}:\\s+(\\d+)`).exec(info)[1]);
  const crop = `${v('Width')}x${v('Height')}+${v('Absolute upper-left X')}+${v('Absolute upper-left Y')}`;
  for (const theme of ['light', 'dark']) {
    for (const lang of ['zh', 'en']) {
      await app.scope(`THEME = '${theme}'; applyTheme(); if (LANG !== '${lang}') applyLang('${lang}')`);
      await app.js('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return 1');
      await sleep(300);
      const file = path.join(SHOTS, `${id}-${theme}-${lang}.png`);
      await until(`${file} to show the page`, async () => {
        await sh('/usr/bin/import', ['-window', 'root', '-crop', crop, '+repage', file]);
        return Number(await sh('/usr/bin/identify', ['-format', '%k', file])) > 50;
      });
    }
  }
}

async function pauseOnPanicKey(app) {
  await sh('xdotool', ['key', 'alt+t']);
  await app.waitMapped(false);
  assert.deepEqual(await app.scope('[runState, running, paused]'), ['paused', true, true]);
  await sh('xdotool', ['key', 'alt+t']);
  await app.waitMapped(true);
  assert.equal(await app.scope('runState'), 'paused', 'showing again does not resume');
}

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
    await pauseOnPanicKey(app);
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
    await pauseOnPanicKey(app);
    assert.deepEqual(app.consoleProblems(), []);
  });
});
