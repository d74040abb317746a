// The number sliding puzzle on the assembled page: shuffles, slides by real clicks on the
// canvas and by keys, the solve with its message and level, restart and the run states.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

async function withPuzzle(fn, opts = {}) {
  await withPage({
    seed: 20270612, scopeOf: 'puzzle',
    storage: { zuvo_first_tip: '1', nubrik_last_game: 'puzzle' }, ...opts,
  }, async (p) => {
    assert.equal(await p.scope('game'), 'puzzle');
    await fn(p);
  });
}

const state = (p) => p.scope(`JSON.parse(JSON.stringify({ n: PZ.n, tiles: PZ.tiles, moves: PZ.moves,
  over: PZ.over, level: PZ.level, score, runState, msg: msgEl.textContent }))`);

// A click as the user's: a mouse event on the canvas at a point given in drawing units.
const clickAt = (p, x, y) => p.scope(`(() => {
  const b = cv.getBoundingClientRect();
  cv.dispatchEvent(new MouseEvent('click', { bubbles: true,
    clientX: Math.round(b.left + ${x} * b.width / 360), clientY: Math.round(b.top + ${y} * b.height / 360) }));
})()`);
const clickPos = async (p, i) => {
  const c = await p.scope(`(() => { const L = pzLayout(); const n = PZ.n;
    return [L.ox + (${i} % n) * (L.cell + L.gap) + L.cell / 2, L.oy + Math.floor(${i} / n) * (L.cell + L.gap) + L.cell / 2]; })()`);
  await clickAt(p, c[0], c[1]);
};
// Dispatches a key on the document as a key press would; tells whether its default was prevented.
const press = (p, key) => p.scope(`(() => {
  const e = new KeyboardEvent('keydown', { key: ${JSON.stringify(key)}, bubbles: true, cancelable: true });
  document.dispatchEvent(e);
  return e.defaultPrevented;
})()`);

async function startRun(p, diff = 'normal') {
  await p.scope(`setDiff('puzzle', '${diff}'); refreshForGame()`);
  await p.page.keyboard.press('Space');
  assert.equal(await p.scope('runState'), 'running');
}

// The solved board with the blank moved to `blank` along its last row, then up its column.
const nearlySolved = (p, blank) => p.scope(`(() => {
  const n = PZ.n;
  PZ.tiles = [];
  for (let i = 1; i < n * n; i++) PZ.tiles.push(i);
  PZ.tiles.push(0);
  let b = n * n - 1;
  const step = (to) => { PZ.tiles[b] = PZ.tiles[to]; PZ.tiles[to] = 0; b = to; };
  while (b % n > ${blank} % n) step(b - 1);
  while (Math.floor(b / n) > Math.floor(${blank} / n)) step(b - n);
  pzDraw();
})()`);

test('shuffles keep every tile, never come out solved and redo a walk that ends solved', async () => {
  await withPuzzle(async (p) => {
    for (const [diff, n] of [['easy', 3], ['normal', 4], ['hard', 5]]) {
      await p.scope(`setDiff('puzzle', '${diff}'); refreshForGame()`);
      const got = await p.scope(`(() => {
        let solved = 0;
        const boards = new Set();
        for (let i = 0; i < 300; i++) {
          pzReset();
          if (pzSolved()) solved++;
          boards.add(PZ.tiles.join());
        }
        return { solved, distinct: boards.size, n: PZ.n, sorted: [...PZ.tiles].sort((a, b) => a - b) };
      })()`);
      assert.equal(got.solved, 0, diff);
      assert.equal(got.n, n);
      assert.deepEqual(got.sorted, Array.from({ length: n * n }, (_, i) => i), diff);
      assert.ok(got.distinct > 250, `${diff}: ${got.distinct} distinct boards`);
    }

    // On 4 × 4 the blank's 120 steps can circle the bottom-right square 30 times (up, left,
    // down, right), which leaves the board solved: the whole shuffle must run again.
    const got = await p.scope(`(() => {
      setDiff('puzzle', 'normal');
      const real = Math.random;
      const circle = [0.25, 0.75, 0.5, 0.75];  // up of 2, left of 2, down of 3, right of 2
      let draws = 0;
      Math.random = () => (draws++ < 120 ? (draws === 1 ? 0.25 : draws % 4 === 1 ? 0.5 : circle[(draws - 1) % 4]) : real());
      try { pzReset(); } finally { Math.random = real; }
      return [draws, pzSolved()];
    })()`);
    assert.deepEqual(got, [240, false]);
  });
});

test('a click on the ready or the solved board starts a run and moves no tile', async () => {
  await withPuzzle(async (p) => {
    // The shuffle the click's start will make, seen beforehand under the same random draws.
    const seeded = `(() => { let s = 99; Math.random = () => ((s = (s * 16807) % 2147483647) / 2147483647); })()`;
    await p.scope(`setDiff('puzzle', 'easy'); refreshForGame()`);
    await p.scope(`${seeded}; pzReset()`);
    const board = (await state(p)).tiles;
    await p.scope(`${seeded}; refreshForGame(); ${seeded}`);
    // A tile next to the blank of the board about to be dealt.
    const blank = board.indexOf(0);
    const next = blank % 3 > 0 ? blank - 1 : blank + 1;
    await clickPos(p, next);
    let s = await state(p);
    assert.deepEqual([s.runState, s.tiles, s.moves, s.level], ['running', board, 0, 1]);
    assert.equal(s.msg, '点方块或方向键滑动；越难棋盘越大');

    await nearlySolved(p, 7);
    await clickPos(p, 8);
    assert.equal((await state(p)).runState, 'over');
    await clickPos(p, 7);
    s = await state(p);
    assert.deepEqual([s.runState, s.moves, s.over, s.level, s.n], ['running', 0, false, 2, 3]);
  });
});

test('the solving slide ends the run with its moves and level; the next run has the next level', async () => {
  await withPuzzle(async (p) => {
    await startRun(p);
    await nearlySolved(p, 14);
    await p.scope('PZ.moves = 41');
    assert.equal(await press(p, 'ArrowLeft'), true);
    let s = await state(p);
    assert.deepEqual([s.runState, s.over, s.moves, s.level, s.score], ['over', true, 42, 2, 0]);
    assert.equal(s.msg, '还原成功！用了 42 步 · 第 1 关');
    // The game never scores: no best is stored, the best shown stays 0.
    assert.equal(await p.scope("localStorage.getItem('zuvo_best_puzzle_normal')"), null);
    assert.equal(await p.scope('bestEl.textContent'), '0');
    // The solved board ignores keys.
    assert.equal(await press(p, 'ArrowRight'), false);
    assert.deepEqual((await state(p)).tiles, s.tiles);

    await p.page.keyboard.press('Space');
    s = await state(p);
    assert.deepEqual([s.runState, s.level, s.n, s.moves], ['running', 2, 4, 0]);
    assert.equal(await p.scope("t('level.n', { n: PZ.level }) + ' · ' + t('puz.steps', { m: PZ.moves })"), '第 2 关 · 步数 0');

    // In English, and back to level 1 by the main button after a solve.
    await p.scope("applyLang('en')");
    await nearlySolved(p, 14);
    for (const k of ['d', 'a', 'a']) await press(p, k);
    assert.equal((await state(p)).msg, 'Solved! 3 moves · Lv.2');
    await p.scope('mainBtn.click()');
    s = await state(p);
    assert.deepEqual([s.runState, s.level], ['ready', 1]);
  });
});

test('R reshuffles the same size with the move count at 0 and the level kept', async () => {
  await withPuzzle(async (p) => {
    await startRun(p, 'hard');
    await p.scope('PZ.level = 3; PZ.moves = 17');
    const before = await state(p);
    await p.page.keyboard.press('r');
    const s = await state(p);
    assert.deepEqual([s.runState, s.n, s.moves, s.level, s.over], ['running', 5, 0, 3, false]);
    assert.notDeepEqual(s.tiles, before.tiles);
    assert.equal(s.msg, '点方块或方向键滑动；越难棋盘越大');
    await p.scope('resetBtn.click()');
    assert.deepEqual([(await state(p)).level, (await state(p)).moves], [3, 0]);
  });
});

test('each key moves the tile on its side into the blank, and only from inside the board', async () => {
  // 3 × 3 with the blank at `blank`: [key, blank, where the blank is afterwards (same = no move)]
  const cases = [
    ['ArrowUp', 4, 7], ['w', 4, 7], ['W', 4, 7], ['ArrowUp', 7, 7],
    ['ArrowDown', 4, 1], ['s', 4, 1], ['ArrowDown', 1, 1],
    ['ArrowLeft', 4, 5], ['a', 4, 5], ['ArrowLeft', 5, 5],
    ['ArrowRight', 4, 3], ['D', 4, 3], ['ArrowRight', 3, 3],
  ];
  await withPuzzle(async (p) => {
    await startRun(p, 'easy');
    for (const [key, blank, want] of cases) {
      await p.scope('restartCurrent()');
      await nearlySolved(p, blank);
      const before = await state(p);
      assert.equal(await press(p, key), true, `${key}: default prevented`);
      const s = await state(p);
      assert.equal(s.tiles.indexOf(0), want, `${key} from ${blank}`);
      assert.equal(s.moves, want === blank ? 0 : 1, `${key} from ${blank}`);
      if (want !== blank) {
        assert.equal(s.tiles[blank], before.tiles[want], 'the tile moved into the blank');
        assert.equal(s.msg, '步数 1');
      }
    }
    for (const k of ['x', 'Enter', '1']) assert.equal(await press(p, k), false, k);
    // Keys in ready and while paused do nothing.
    await p.scope('refreshForGame()');
    const ready = await state(p);
    await press(p, 'ArrowUp');
    await press(p, 'ArrowDown');
    assert.deepEqual(await state(p), ready);
    await p.page.keyboard.press('Space');
    await p.page.keyboard.press('Space');
    const paused = await state(p);
    assert.equal(paused.runState, 'paused');
    for (const k of ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight']) await press(p, k);
    const blank = paused.tiles.indexOf(0);
    for (let i = 0; i < 9; i++) if (i !== blank) await clickPos(p, i);
    assert.deepEqual(await state(p), paused);
  });
});

test('a click slides the tile it lands on; a tile owns the gap right of and below it', async () => {
  await withPuzzle(async (p) => {
    // Shown at its own size, a drawing unit is a CSS pixel, so borders are exact.
    await p.scope("cv.style.width = cv.style.height = '360px'");
    // easy: cells 90 with gaps 12 from (33, 55); the board ends at 327, 349.
    const cases = [
      // [blank, x, y, blank afterwards (same = nothing moved)]
      [4, 33, 200, 3], [4, 32, 200, 4], [4, 134, 200, 3], [4, 135, 200, 4],
      [4, 180, 55, 1], [4, 180, 54, 4], [4, 180, 156, 1], [5, 230, 200, 4], [4, 180, 300, 7],
      // Beyond the right and bottom edges, one gap's strip counts for the last column and row.
      [4, 338, 200, 5], [4, 339, 200, 4], [4, 180, 359, 7],
      // Not next to the blank: nothing.
      [4, 60, 80, 4], [0, 300, 320, 0],
    ];
    for (const [blank, x, y, want] of cases) {
      await startRun(p, 'easy');
      await nearlySolved(p, blank);
      await clickAt(p, x, y);
      const s = await state(p);
      assert.equal(s.tiles.indexOf(0), want, `blank ${blank}, click (${x}, ${y})`);
      assert.equal(s.moves, want === blank ? 0 : 1, `blank ${blank}, click (${x}, ${y})`);
    }
  });
});

test('tiles are drawn in their colours, tile 13 like tile 1, on the palette of the theme', async () => {
  for (const colorScheme of ['light', 'dark']) {
    await withPuzzle(async (p) => {
      await startRun(p);
      const px = await p.scope(`(() => {
        PZ.tiles = [13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 0];
        ctx.globalAlpha = 0.2;
        pzDraw();
        const L = pzLayout();
        const at = (i) => { const x = L.ox + (i % 4) * (L.cell + L.gap) + 6; const y = L.oy + Math.floor(i / 4) * (L.cell + L.gap) + L.cell - 8;
          return Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3)); };
        return { t13: at(0), t1: at(1), t12: at(12), t15: at(14), bg: Array.from(ctx.getImageData(5, 200, 1, 1).data.slice(0, 3)), pal: PAL.bg };
      })()`);
      const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
      assert.deepEqual(px.t1, rgb('#38bdf8'));
      assert.deepEqual(px.t13, rgb('#38bdf8'));
      assert.deepEqual(px.t12, rgb('#facc15'));
      assert.deepEqual(px.t15, rgb('#fbbf24'));
      assert.deepEqual(px.bg, rgb(px.pal), colorScheme);
    }, { colorScheme });
  }
});
