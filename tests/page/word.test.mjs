// The word builder on the assembled page: deals and decoys in both languages, filling and
// emptying slots, right and wrong answers with their steps, the 24-word cycle, R and a game
// switch inside the answer step, and what a step or an animation frame does while paused.
// Time passes only through page.clock.runFor.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';
import { countFrames } from './game-page.mjs';

after(closeBrowser);

const OPTS = { scopeOf: 'word', seed: 12, clock: 'paused', storage: { zuvo_first_tip: '1', nubrik_last_game: 'word' } };

const ZH_POOL = '天地人和风花雪月山水火木金土日月星辰江河湖海春夏秋冬东西南北上下左右大小多少长短高低明暗早晚真假好坏新旧';
const EN_POOL = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
// A light-theme pixel inside the pause card (which is opaque white there); the tile below it
// is off-white and the board background cream.
const CARD_PIXEL = 'Array.from(ctx.getImageData(60, 130, 1, 1).data).join()';
const CARD_WHITE = '255,255,255,255';

// A click at canvas units (x, y) through the game's listener, with a fractional client
// position (a dispatched mouse event would round it to whole pixels).
const tap = (scope, x, y) => scope(`(() => { const b = cv.getBoundingClientRect();
  wbClick({ clientX: b.left + ${x} * b.width / 360, clientY: b.top + ${y} * b.height / 360 }); })()`);
// The centre of bank tile i, in canvas units.
const tileAt = (scope, i) => scope(`(() => { const L = wbLayout(); const r = wbTileRect(L, ${i});
  return [r.x + L.size / 2, r.y + L.size / 2]; })()`);
const tapTile = async (scope, i) => tap(scope, ...(await tileAt(scope, i)));
// Tile ids that spell `word` (the first free tile of each character), or of its characters
// in the order given.
const idsFor = (scope, word) => scope(`(() => { const taken = [];
  for (const ch of ${JSON.stringify([...word])}) taken.push(WB.tiles.find((x) => x.ch === ch && !taken.includes(x.id)).id);
  return taken; })()`);
// Records every text drawn on the canvas from now on, as [text, x, y].
const spyTexts = (scope) => scope(`window.__texts = []; if (!ctx.__spied) { const fill = ctx.fillText.bind(ctx);
  ctx.fillText = (s, x, y) => { window.__texts.push([String(s), x, y]); fill(s, x, y); }; ctx.__spied = true; }`);
const drawn = (scope) => scope('window.__texts.splice(0)');
const view = (scope) => scope(`({ slots: WB.slots.slice(), used: WB.tiles.filter((x) => x.used).map((x) => x.id),
  lock: WB.lock, level: WB.level, answer: WB.answer, score, msg: msgEl.textContent, runState, state: stateEl.textContent })`);

async function withWord(fn, opts = {}) {
  await withPage({ ...OPTS, ...opts }, async (p) => {
    assert.equal(await p.scope('game'), 'word');
    await fn(p);
  });
}

// Starts a run whose board holds `answer` from `table`, dealt anew.
async function runWith(scope, answer, table = 'WB_EN') {
  await scope(`startGame(); WB.list = ${table}; WB.answer = ${JSON.stringify(answer)}; WB.clue = 'fixture'; wbBuildTiles(); wbDraw()`);
}

test('each difficulty deals its tiles in two rows; decoys come from the pool of the list in use and repeat no answer character', async () => {
  const BANK = { easy: [6, 3, 64, 76, 104], normal: [8, 4, 60, 48, 108], hard: [10, 5, 56, 24, 112] };
  await withWord(async ({ scope }) => {
    for (const [lang, pool] of [['zh', ZH_POOL], ['en', EN_POOL]]) {
      await scope(`applyLang('${lang}')`);
      for (const [diff, [n, cols, size, bx, by]] of Object.entries(BANK)) {
        await scope(`setDiff('word', '${diff}'); refreshForGame()`);
        assert.deepEqual(await scope('(({ cols, size, bx, by, rows }) => [WB.tiles.length, cols, size, bx, by, rows])(wbLayout())'),
          [n, cols, size, bx, by, 2], `${lang} ${diff}`);
        // Every word of the language, several times over.
        const deals = await scope(`Array.from({ length: 48 }, () => { wbNew(false); return [WB.answer, WB.tiles.map((x) => x.ch)]; })`);
        for (const [answer, tiles] of deals) {
          const decoys = tiles.slice();
          for (const ch of answer) decoys.splice(decoys.indexOf(ch), 1);
          assert.equal(decoys.length, n - 4, `${answer}: the answer's characters are all dealt`);
          assert.ok(decoys.every((ch) => pool.includes(ch) && !answer.includes(ch)), `${lang} ${diff} ${answer}: ${decoys}`);
        }
      }
    }
  });
});

test('after a language switch the word on the board keeps decoys of its own language, also when R deals it again', async () => {
  await withWord(async ({ scope }) => {
    for (const [from, to, pool] of [['zh', 'en', ZH_POOL], ['en', 'zh', EN_POOL]]) {
      await scope(`applyLang('${from}'); setDiff('word', 'hard'); refreshForGame(); startGame()`);
      const answer = await scope('WB.answer');
      await scope(`applyLang('${to}')`);
      assert.equal(await scope('runState'), 'running');
      for (let i = 0; i < 10; i++) {
        await scope('restartCurrent()');
        const tiles = await scope('WB.tiles.map((x) => x.ch)');
        assert.equal(await scope('WB.answer'), answer, 'the same word is dealt again');
        const decoys = tiles.filter((ch) => !answer.includes(ch));
        assert.equal(decoys.length, 6);
        assert.ok(decoys.every((ch) => pool.includes(ch)), `${from} word after a switch to ${to}: ${tiles.join('')}`);
      }
    }
  });
});

test('a click in the ready state starts the run and places no tile', async () => {
  await withWord(async ({ page, scope }) => {
    const [x, y] = await tileAt(scope, 0);
    const box = await page.locator('#cv').boundingBox();
    await page.mouse.click(box.x + x * box.width / 360, box.y + y * box.height / 360);
    const v = await view(scope);
    assert.equal(v.runState, 'running');
    assert.deepEqual(v.slots, [null, null, null, null]);
    assert.equal(v.msg, '点字块填入槽位，点槽位可取回');
    // The next real click places the tile.
    await page.mouse.click(box.x + x * box.width / 360, box.y + y * box.height / 360);
    assert.deepEqual((await view(scope)).slots, [0, null, null, null]);
  });
});

test('a repeated letter takes either of its tiles, in either slot', async () => {
  await withWord(async ({ scope }) => {
    await scope('startGame()');
    for (const swap of [false, true]) {
      await scope(`WB.list = WB_EN; WB.answer = 'BOOK'; wbBuildTiles()`);
      const [b, o1, o2, k] = await idsFor(scope, 'BOOK');
      for (const id of swap ? [b, o2, o1, k] : [b, o1, o2, k]) await tapTile(scope, id);
      const v = await view(scope);
      assert.equal(v.msg, '拼对啦！', 'the right answer');
      assert.equal(v.lock, true);
    }
    assert.equal(await scope('score'), 200);
  });
});

test('taking back a tile closes the gap; the dashed slot and the next tile move up', async () => {
  await withWord(async ({ scope }) => {
    await runWith(scope, 'WOLF');
    const [w, o, l, f] = await idsFor(scope, 'WOLF');
    for (const id of [w, o, l]) await tapTile(scope, id);
    await tap(scope, 146, 306);  // the second slot
    let v = await view(scope);
    assert.deepEqual(v.slots, [w, l, null, null]);
    assert.deepEqual(v.used.sort(), [w, l].sort());
    // The dashed orange border marks the third slot now: its left edge at mid height.
    const orange = (x) => scope(`(() => { const d = ctx.getImageData(${x} - 1, 290, 3, 32).data; let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] > 200 && d[i + 1] < 160 && d[i + 2] < 100) n++; return n; })()`);
    assert.ok((await orange(184)) > 5, 'the third slot has the dashed border');
    assert.equal(await orange(116), 0, 'the second slot, filled, has none');
    await tapTile(scope, f);
    v = await view(scope);
    assert.deepEqual(v.slots, [w, l, f, null]);
    // A click on an empty slot does nothing.
    await tap(scope, 282, 306);
    assert.deepEqual((await view(scope)).slots, [w, l, f, null]);
  });
});

test('a slot takes its tile back within 3 units beside it and 4 above or below', async () => {
  const CASES = [
    // [x, y, slot whose tile comes back, or null]
    // (edges 0.01 inside or outside: the client position does not carry them exactly)
    [78, 306, 0], [45.01, 306, 0], [44.99, 306, null], [110.99, 306, 0], [111.01, 306, null], [112, 306, null],
    [113.01, 306, 1], [78, 274.01, 0], [78, 273.99, null], [78, 337.99, 0], [78, 338.01, null],
    [214, 300, 2], [180.99, 300, null], [249.01, 300, 3], [314.99, 300, 3], [315.01, 300, null],
  ];
  await withWord(async ({ scope }) => {
    await runWith(scope, 'WOLF');
    for (const [x, y, want] of CASES) {
      // Four filled slots would be judged: fill them directly.
      await scope('WB.tiles.forEach((t) => { t.used = t.id < 4; }); WB.slots = [0, 1, 2, 3]; WB.lock = false');
      await tap(scope, x, y);
      const slots = await scope('WB.slots');
      const expect = [0, 1, 2, 3];
      if (want !== null) { expect.splice(want, 1); expect.push(null); }
      assert.deepEqual(slots, expect, `click at (${x}, ${y})`);
    }
  });
});

test('a wrong row shakes, blocks clicks for 520 ms and then empties; a right one scores, stores the best and brings the next word', async () => {
  await withWord(async ({ page, scope }) => {
    await runWith(scope, 'TREE');
    const [t1, r, e1, e2] = await idsFor(scope, 'TREE');
    for (const id of [r, t1, e1, e2]) await tapTile(scope, id);
    let v = await view(scope);
    assert.equal(v.msg, '顺序不对，再试试');
    assert.equal(v.lock, true);
    assert.equal(v.score, 0);
    await tap(scope, 78, 306);  // ignored while the row is judged
    assert.deepEqual((await view(scope)).slots, [r, t1, e1, e2]);
    await page.clock.runFor(519);
    assert.equal((await view(scope)).lock, true);
    await page.clock.runFor(1);
    v = await view(scope);
    assert.deepEqual([v.slots, v.used, v.lock, v.msg], [[null, null, null, null], [], false, '顺序不对，再试试']);
    assert.equal(await scope('WB.shake'), 0);

    for (const id of [t1, r, e1, e2]) await tapTile(scope, id);
    v = await view(scope);
    assert.deepEqual([v.score, v.msg, v.lock, v.level], [100, '拼对啦！', true, 1]);
    assert.equal(await scope(`localStorage.getItem('zuvo_best_word_normal')`), '100');
    assert.equal(await scope('bestEl.textContent'), '100');
    await page.clock.runFor(520);
    v = await view(scope);
    assert.deepEqual([v.score, v.level, v.lock, v.msg, v.runState], [100, 2, false, '点字块填入槽位，点槽位可取回', 'running']);
    assert.deepEqual(v.slots, [null, null, null, null]);
    assert.equal(await scope('WB.flash'), 0);
  });
});

test('the 24 words come in one shuffled cycle that repeats in the same order; the ready state of the other language deals from it at once', async () => {
  await withWord(async ({ scope }) => {
    for (const lang of ['zh', 'en']) {
      await scope(`applyLang('${lang}')`);
      const words = await scope(`[WB.answer].concat(Array.from({ length: 47 }, () => { refreshForGame(); return WB.answer; }))`);
      const table = await scope(`(${lang === 'en' ? 'WB_EN' : 'WB_ZH'}).map((e) => e.w)`);
      assert.deepEqual(words.slice(0, 24).slice().sort(), table.slice().sort(), `${lang}: every word once`);
      assert.deepEqual(words.slice(24), words.slice(0, 24), `${lang}: the same order again`);
      assert.notDeepEqual(words.slice(0, 24), table, `${lang}: shuffled`);
      assert.equal(await scope('WB.clue'), await scope(`(${lang === 'en' ? 'WB_EN' : 'WB_ZH'}).find((e) => e.w === WB.answer).c`));
    }
  });
});

test('R inside the answer step deals the same word again and keeps the points, so the word scores again; a game switch there leaves the step idle', async () => {
  await withWord(async ({ page, scope }) => {
    await runWith(scope, 'GOLD');
    for (const id of await idsFor(scope, 'GOLD')) await tapTile(scope, id);
    await page.clock.runFor(300);
    await page.keyboard.press('r');
    let v = await view(scope);
    assert.deepEqual([v.score, v.level, v.answer, v.slots, v.lock], [100, 1, 'GOLD', [null, null, null, null], false]);
    await page.clock.runFor(400);
    v = await view(scope);
    assert.deepEqual([v.level, v.answer], [1, 'GOLD'], 'the old step did nothing');
    for (const id of await idsFor(scope, 'GOLD')) await tapTile(scope, id);
    assert.equal(await scope('score'), 200, 'the same word scored a second time');

    // A game switch inside the step; coming back is a fresh ready state.
    await scope(`switchGame('snake')`);
    await page.clock.runFor(600);
    assert.equal(await scope('game'), 'snake');
    assert.deepEqual(await scope('[WB.level, WB.answer, WB.lock]'), [1, 'GOLD', true]);
    await scope(`switchGame('word')`);
    v = await view(scope);
    assert.deepEqual([v.level, v.runState, v.score, v.lock], [1, 'ready', 0, false]);
  });
});

test('the shake redraws on its own frames for 450 ms; a frame that finds another game current does not block a later animation', async () => {
  await withWord(async (p) => {
    const { page, scope } = p;
    const frames = await countFrames(p);
    await runWith(scope, 'FISH');
    const wrong = async () => { for (const id of await idsFor(scope, 'HSIF')) await tapTile(scope, id); };
    await wrong();
    // The slot characters are drawn shifted by the shake, then back in place.
    await spyTexts(scope);
    await page.clock.runFor(40);
    const slotX = async () => (await drawn(scope)).filter(([s, , y]) => s === 'H' && y > 270).map(([, x]) => x).pop();
    const shaken = await slotX();
    assert.ok(Math.abs(shaken - 78) > 1, `slot 0 drawn at ${shaken}`);
    await page.clock.runFor(560);
    assert.equal(await slotX(), 78, 'the slot stands still after the shake');
    const first = await frames.count();
    assert.ok(first >= 20 && first <= 32, `about one request per frame for 450 ms (${first})`);
    await page.clock.runFor(500);
    assert.equal(await frames.count(), first, 'no frames once the shake is over');

    // A frame lands after a switch to another game, then the game comes back.
    await wrong();
    await scope(`switchGame('snake')`);
    await page.clock.runFor(600);
    await scope(`switchGame('word')`);
    await runWith(scope, 'FISH');
    const before = await frames.count();
    await wrong();
    await page.clock.runFor(600);
    assert.ok((await frames.count()) - before >= 20, 'the later shake animates again');
  });
});

test('a step or an animation frame that lands while paused keeps the pause card and the paused texts', async () => {
  await withWord(async ({ page, scope }) => {
    for (const word of ['MILK', 'KLIM']) {  // a right answer, then a wrong one
      await runWith(scope, 'MILK');
      for (const id of await idsFor(scope, word)) await tapTile(scope, id);
      await page.keyboard.press('Space');
      assert.equal(await scope('runState'), 'paused');
      assert.equal(await scope(CARD_PIXEL), CARD_WHITE);
      await page.clock.runFor(100);  // animation frames
      assert.equal(await scope(CARD_PIXEL), CARD_WHITE, `${word}: a frame while paused`);
      await page.clock.runFor(500);  // the step
      const v = await view(scope);
      assert.equal(await scope(CARD_PIXEL), CARD_WHITE, `${word}: the step while paused`);
      assert.deepEqual([v.msg, v.state, v.runState], ['已暂停 · R 重开', '已暂停', 'paused']);
      // The step did its work under the card.
      assert.deepEqual([v.lock, v.slots], [false, [null, null, null, null]]);
      assert.equal(v.level, word === 'MILK' ? 2 : 1);
      await page.keyboard.press('Space');
      assert.notEqual(await scope(CARD_PIXEL), CARD_WHITE, 'resuming draws the board alone');
      await scope('refreshForGame()');
    }
  });
});

test('a language switch in a run keeps the board and redraws its header; the next word comes from the new language', async () => {
  await withWord(async ({ page, scope }) => {
    await scope('startGame()');
    await spyTexts(scope);
    const answer = await scope('WB.answer');
    const tiles = await scope('WB.tiles.map((x) => x.ch).join()');
    await page.click('#langBtn');
    const texts = (await drawn(scope)).map(([text]) => text);
    assert.ok(texts.includes('Puzzle 1') && texts.includes('Normal'), texts.join('|'));
    assert.deepEqual(await scope('[WB.answer, WB.tiles.map((x) => x.ch).join(), runState, msgEl.textContent]'),
      [answer, tiles, 'running', 'Tap tiles to fill slots; tap a slot to take it back']);
    for (const id of await idsFor(scope, answer)) await tapTile(scope, id);
    await page.clock.runFor(520);
    const next = await scope('WB.answer');
    assert.match(next, /^[A-Z]{4}$/);
    assert.equal(await scope('WB.list === WB_EN'), true);
  });
});
