// Card memory on the assembled page: the deal, turns by real clicks on the canvas, the peek
// under a controlled clock, rounds and bests, and the peek that outlives its deal or game.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

const PEEK = { easy: 800, normal: 520, hard: 380 };
const PAIRS = { easy: 3, normal: 6, hard: 10 };

async function withMemory(fn, opts = {}) {
  await withPage({
    clock: true, seed: 20270606, scopeOf: 'memory',
    storage: { zuvo_first_tip: '1', nubrik_last_game: 'memory' }, ...opts,
  }, async (p) => {
    // Timers fire only through page.clock.runFor.
    await p.page.clock.pauseAt(new Date('2027-01-01T08:01:00Z'));
    assert.equal(await p.scope('game'), 'memory');
    await fn(p);
  });
}

const state = (p) => p.scope(`JSON.parse(JSON.stringify({
  open: MEM.cards.map((c, i) => (c.open ? i : -1)).filter((i) => i >= 0),
  matched: MEM.cards.filter((c) => c.matched).length,
  flip: MEM.flip, lock: MEM.lock, moves: MEM.moves, round: MEM.round, gen: MEM.gen,
  score, runState, msg: msgEl.textContent }))`);

// A click as the user's: a mouse event on the canvas at a point given in drawing units.
const clickAt = (p, x, y) => p.scope(`(() => {
  const b = cv.getBoundingClientRect();
  cv.dispatchEvent(new MouseEvent('click', { bubbles: true,
    clientX: Math.round(b.left + ${x} * b.width / 360), clientY: Math.round(b.top + ${y} * b.height / 360) }));
})()`);
const clickCard = async (p, i) => {
  const c = await p.scope(`(() => { const L = memLayout(); const c = memCardAt(L, ${i});
    return [c.x + L.cw / 2, c.y + L.ch / 2]; })()`);
  await clickAt(p, c[0], c[1]);
};

// Card indexes: a mismatched pair, a third card, and every pair of the deal.
const deal = (p) => p.scope(`(() => {
  const syms = MEM.cards.map((c) => c.sym);
  const a = 0;
  const b = syms.findIndex((s) => s !== syms[0]);
  const third = syms.findIndex((s, i) => i !== a && i !== b);
  const pairs = [];
  syms.forEach((s, i) => { const j = syms.indexOf(s); if (j !== i) pairs.push([j, i]); });
  return { mismatch: [a, b], third, pairs, syms };
})()`);

async function startRun(p, diff = 'normal') {
  await p.scope(`setDiff('memory', '${diff}'); refreshForGame()`);
  await p.page.keyboard.press('Space');
  assert.equal(await p.scope('runState'), 'running');
}

test('each difficulty deals its grid with the first symbols, each twice, laid out as given', async () => {
  const cases = [
    // [difficulty, cols, rows, card w, h, origin left, top]
    ['easy', 3, 2, 92, 92, 32, 91],
    ['normal', 4, 3, 67, 67, 31, 77],
    ['hard', 4, 5, 67, 52, 31, 38],
  ];
  await withMemory(async (p) => {
    for (const [diff, cols, rows, cw, ch, ox, oy] of cases) {
      await startRun(p, diff);
      const got = await p.scope(`(() => {
        const L = memLayout();
        const seen = new Set();
        for (let i = 0; i < 20; i++) { memReset(); MEM.cards.forEach((c) => seen.add(c.sym)); }
        return { cfg: memCfg(), L: [L.cw, L.ch, L.ox, L.oy], syms: MEM.cards.map((c) => c.sym), seen: [...seen] };
      })()`);
      assert.deepEqual(got.cfg, { cols, rows }, diff);
      assert.deepEqual(got.L, [cw, ch, ox, oy], diff);
      const want = ['🍎', '⭐', '🐟', '🌙', '🍀', '🔔', '🎈', '💎', '🐶', '🌸'].slice(0, PAIRS[diff]);
      assert.deepEqual([...got.syms].sort(), [...want, ...want].sort(), diff);
      assert.deepEqual(got.seen.sort(), [...want].sort(), `${diff}: never another symbol`);
      assert.ok(!got.seen.includes('🚗') && !got.seen.includes('🎁'));
    }
  });
});

test('a click on the ready or the completed board starts a run and turns no card', async () => {
  await withMemory(async (p) => {
    await p.scope("setDiff('memory', 'easy'); refreshForGame()");
    const ready = await state(p);
    await clickCard(p, 0);
    let s = await state(p);
    assert.deepEqual([s.runState, s.open, s.moves, s.round], ['running', [], 0, 1]);
    assert.equal(s.gen, ready.gen + 1, 'a new deal');
    assert.equal(s.msg, '点卡片翻开配对');

    for (const [a, b] of (await deal(p)).pairs) {
      await clickCard(p, a);
      await clickCard(p, b);
    }
    assert.equal((await state(p)).runState, 'over');
    const over = await state(p);
    await clickCard(p, 0);
    s = await state(p);
    assert.deepEqual([s.runState, s.open, s.matched, s.moves, s.round, s.score], ['running', [], 0, 0, 2, 0]);
    assert.equal(s.gen, over.gen + 1);
  });
});

test('a found pair scores 50; the last pair ends the round with its number and moves', async () => {
  await withMemory(async (p) => {
    await p.scope(`window.__frames = 0; const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => { window.__frames++; return raf(cb); };`);
    for (const diff of ['easy', 'normal', 'hard']) {
      await startRun(p, diff);
      const d = await deal(p);
      // One miss first: moves count every second turn, found or not.
      await clickCard(p, d.mismatch[0]);
      await clickCard(p, d.mismatch[1]);
      await p.page.clock.runFor(PEEK[diff]);
      for (const [k, [a, b]] of d.pairs.entries()) {
        await clickCard(p, a);
        await clickCard(p, b);
        const s = await state(p);
        assert.equal(s.score, 50 * (k + 1), `${diff} pair ${k + 1}`);
        assert.equal(s.moves, k + 2);
        assert.equal(await p.scope('scoreEl.textContent'), String(s.score));
      }
      const s = await state(p);
      const moves = PAIRS[diff] + 1;
      assert.deepEqual([s.runState, s.matched, s.round], ['over', 2 * PAIRS[diff], 2], diff);
      assert.equal(s.msg, `第 1 轮全配对！用了 ${moves} 步`, diff);
      // A completed round always scores 50 per pair, and that is its best.
      assert.equal(await p.scope(`localStorage.getItem('zuvo_best_memory_${diff}')`), String(50 * PAIRS[diff]));
      assert.equal(await p.scope('bestEl.textContent'), String(50 * PAIRS[diff]));
    }
    // Space after the end plays the next round; the main button goes back to round 1.
    await p.page.keyboard.press('Space');
    assert.deepEqual([(await state(p)).runState, (await state(p)).round], ['running', 2]);
    await p.scope('MEM.round = 5; gameOver("-")');
    await p.scope('mainBtn.click()');
    assert.deepEqual([(await state(p)).runState, (await state(p)).round], ['ready', 1]);
    assert.equal(await p.page.evaluate(() => window.__frames), 0, 'no frame loop');
  });
});

test('during the peek clicks are locked and not queued; the cards turn back after its time', async () => {
  await withMemory(async (p) => {
    for (const diff of ['easy', 'normal', 'hard']) {
      await startRun(p, diff);
      const d = await deal(p);
      await clickCard(p, d.mismatch[0]);
      await clickCard(p, d.mismatch[1]);
      await clickCard(p, d.third);
      let s = await state(p);
      assert.deepEqual([s.open.sort(), s.lock, s.moves], [[...d.mismatch].sort(), true, 1], diff);
      await p.page.clock.runFor(PEEK[diff] - 1);
      await clickCard(p, d.third);
      assert.deepEqual((await state(p)).open.sort(), [...d.mismatch].sort(), `${diff}: still shown`);
      await p.page.clock.runFor(1);
      s = await state(p);
      assert.deepEqual([s.open, s.flip, s.lock, s.moves], [[], [], false, 1], `${diff}: turned back`);
      await clickCard(p, d.third);
      assert.deepEqual((await state(p)).open, [d.third], `${diff}: the next click turns a card`);
    }
  });
});

test('a face-up or matched card clicked again does nothing and counts no move', async () => {
  await withMemory(async (p) => {
    await startRun(p);
    const d = await deal(p);
    const [a, b] = d.pairs[0];
    await clickCard(p, a);
    await clickCard(p, a);
    let s = await state(p);
    assert.deepEqual([s.open, s.flip, s.moves], [[a], [a], 0]);
    await clickCard(p, b);
    await clickCard(p, a);
    await clickCard(p, b);
    s = await state(p);
    assert.deepEqual([s.flip, s.moves, s.matched, s.score], [[], 1, 2, 50]);
    // A matched card does not count as the first card of the next move.
    const [c] = d.pairs[1];
    await clickCard(p, c);
    await clickCard(p, a);
    s = await state(p);
    assert.deepEqual([s.flip, s.moves], [[c], 1]);
  });
});

test('a point on a card\'s edge hits it; a point in the gap hits nothing', async () => {
  await withMemory(async (p) => {
    // Shown at its own size, a drawing unit is a CSS pixel, so edges are exact.
    await p.scope("cv.style.width = cv.style.height = '360px'");
    // normal: cards 67 wide and high from (31, 77), gaps of 10.
    const cases = [
      // [x, y, card hit or -1]
      [31, 100, 0], [98, 100, 0], [99, 100, -1], [107, 100, -1], [108, 100, 1],
      [60, 144, 0], [60, 145, -1], [60, 153, -1], [60, 154, 4],
      [30, 100, -1], [60, 76, -1], [175, 221, 5],
    ];
    for (const [x, y, want] of cases) {
      await startRun(p);
      await clickAt(p, x, y);
      assert.deepEqual((await state(p)).open, want < 0 ? [] : [want], `(${x}, ${y})`);
    }
  });
});

test('R during a peek deals again; the old peek\'s end leaves the new deal alone', async () => {
  await withMemory(async (p) => {
    await startRun(p);
    await p.scope('MEM.round = 3');
    let d = await deal(p);
    await clickCard(p, d.mismatch[0]);
    await clickCard(p, d.mismatch[1]);
    const before = await state(p);
    await p.page.keyboard.press('r');
    let s = await state(p);
    assert.deepEqual([s.open, s.lock, s.moves, s.round, s.gen], [[], false, 0, 3, before.gen + 1]);
    assert.equal(s.msg, '第 3 轮 · 0 步');
    d = await deal(p);
    await clickCard(p, d.third);
    await p.page.clock.runFor(PEEK.normal + 50);
    s = await state(p);
    assert.deepEqual([s.open, s.flip, s.lock], [[d.third], [d.third], false]);
  });
});

test('a game switch during a peek leaves the other game\'s board alone; coming back deals round 1', async () => {
  await withMemory(async (p) => {
    await startRun(p);
    await p.scope('MEM.round = 4');
    const d = await deal(p);
    await clickCard(p, d.mismatch[0]);
    await clickCard(p, d.mismatch[1]);
    const board = `Array.from(ctx.getImageData(0, 0, 360, 360).data).join()`;
    await p.scope("switchGame('snake')");
    const snake = await p.scope(board);
    await p.page.clock.runFor(PEEK.normal + 50);
    assert.equal(await p.scope('game'), 'snake');
    assert.ok((await p.scope(board)) === snake, 'the snake board is unchanged');
    // The peek's end did nothing at all: the cards it would turn back are still up.
    assert.deepEqual(await p.scope('[MEM.lock, MEM.flip.length]'), [true, 2]);
    await p.scope("switchGame('memory')");
    const s = await state(p);
    assert.deepEqual([s.runState, s.round, s.open, s.lock], ['ready', 1, [], false]);
  });
});

// Pixels of the canvas, as [r, g, b].
const pixel = (p, x, y) => p.scope(`Array.from(ctx.getImageData(${x}, ${y}, 1, 1).data.slice(0, 3))`);
const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

test('a peek that ends while paused turns the cards back under the pause card', async () => {
  for (const colorScheme of ['light', 'dark']) {
    await withMemory(async (p) => {
      await startRun(p);
      const d = await deal(p);
      await clickCard(p, d.mismatch[0]);
      await clickCard(p, d.mismatch[1]);
      await p.page.keyboard.press('Space');
      assert.equal(await p.scope('runState'), 'paused');
      // Inside the pause card, over card 0.
      const card = rgb(colorScheme === 'dark' ? '#0f172a' : '#ffffff');
      assert.deepEqual(await pixel(p, 55, 125), card);
      await p.page.clock.runFor(PEEK.normal);
      const s = await state(p);
      assert.deepEqual([s.open, s.lock, s.runState, s.msg], [[], false, 'paused', await p.scope("t('msg.paused')")]);
      assert.deepEqual(await pixel(p, 55, 125), card, `${colorScheme}: the pause card stays`);
      assert.equal(await p.scope('stateEl.textContent'), '已暂停');
      // Clicks stay ignored while paused.
      await clickCard(p, d.third);
      assert.deepEqual((await state(p)).open, []);
      await p.page.keyboard.press('Space');
      assert.deepEqual(await pixel(p, 55, 125), rgb('#64748b'), 'face down after resume');
    }, { colorScheme });
  }
});

test('the board draws in its colours whatever line width another game left behind', async () => {
  for (const colorScheme of ['light', 'dark']) {
    await withMemory(async (p) => {
      await startRun(p);
      const d = await deal(p);
      // Card 0 face up, its neighbour matched, the rest face down.
      const [a, b] = d.pairs.find(([x, y]) => x !== 0 && y !== 0);
      await clickCard(p, a);
      await clickCard(p, b);
      await p.scope('ctx.lineWidth = 30; ctx.textAlign = "right"; ctx.globalAlpha = 0.3');
      await clickCard(p, 0);
      const pal = await p.scope('PAL.bg');
      // Card 0 lies at (31, 77), 67 × 67; the gap left of it is bare canvas.
      assert.deepEqual(await pixel(p, 26, 110), rgb(pal), `${colorScheme}: no wide outline`);
      assert.deepEqual(await pixel(p, 22, 24), rgb(pal));
      const face = await pixel(p, 36, 130);
      assert.ok(face.every((c) => c >= 230), `${colorScheme}: face-up card ${face}`);
      const other = d.syms.findIndex((s, i) => i !== 0 && i !== a && i !== b);
      const c = await p.scope(`(() => { const c = memCardAt(memLayout(), ${other}); return [c.x + 3, c.y + 40]; })()`);
      assert.deepEqual(await pixel(p, c[0], c[1]), rgb('#64748b'), 'face down');
    }, { colorScheme });
  }
});
