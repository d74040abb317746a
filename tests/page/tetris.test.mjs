// Falling blocks on the assembled page: spawning, moves and turns by the walls, locking and
// row clearing, scores, speed and levels, garbage rows, the end of a run from the loop and from
// a soft drop, and the frame loop under a controlled clock.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser } from './harness.mjs';
import { withGame, startRun as startRunOf, keyEvent, withDraws, countFrames } from './game-page.mjs';

after(closeBrowser);

const GREY = '#64748b';

const withTetris = (fn, opts) => withGame('tetris', 20270105, fn, opts);
const startRun = (p, diff, opts) => startRunOf(p, 'tetris', diff, opts);
const press = (p, key) => keyEvent(p, 'keydown', { key });

const state = (p) => p.scope(`JSON.parse(JSON.stringify({ cur: TET.cur, speed: TET.speed, acc: TET.acc,
  lines: TET.lines, level: TET.level, garbage: TET.garbage, score, runState, msg: msgEl.textContent }))`);

// Puts a shape (by number) on the well at (x, y), optionally turned a number of times.
const place = (n, x, y, turns = 0) => `(() => {
  let s = TET_SHAPES[${n}].map((r) => r.slice());
  for (let i = 0; i < ${turns}; i++) s = tetTurned(s);
  TET.cur = { shape: s, color: TET_COLORS[${n}], x: ${x}, y: ${y} };
})()`;

// Fills well rows from the bottom: each text row is 10 characters, '#' filled, '.' empty.
const fill = (rows) => `(() => {
  const rows = ${JSON.stringify(rows)};
  for (let i = 0; i < rows.length; i++) {
    TET.board[16 - rows.length + i] = rows[i].split('').map((c) => (c === '#' ? '#888888' : 0));
  }
})()`;

test('the ready well, the start, and every shape entering at the top in its column', async () => {
  await withTetris(async (p) => {
    await p.scope("setDiff('tetris', 'normal'); refreshForGame()");
    let s = await state(p);
    assert.equal(s.runState, 'ready');
    assert.equal(s.msg, '点「开始」或按方向键开玩');
    assert.equal(await p.scope('keysHint.textContent.startsWith("←→ 移动 · ↑ 旋转 · ↓ 加速")'), true);
    assert.equal(await p.scope('TET.board.length + "x" + TET.board[0].length + ":" + TET.board.flat().filter(Boolean).length'), '16x10:0');
    assert.ok(s.cur && s.cur.y === 0);
    // Arrow keys in ready do not start a run, whatever the ready text says.
    assert.equal(await press(p, 'ArrowDown'), false);
    assert.equal((await state(p)).runState, 'ready');

    await startRun(p);
    s = await state(p);
    assert.deepEqual([s.msg, s.speed, s.acc, s.lines, s.level, s.garbage, s.score],
      ['←→ 移动 · ↑ 旋转 · ↓ 加速 · 空格暂停', 620, 0, 0, 1, 0, 0]);

    const shapes = await p.scope(`(() => {
      const out = [];
      const real = Math.random;
      try {
        for (let n = 0; n < 7; n++) {
          Math.random = () => (n + 0.5) / 7;
          tetSpawn();
          out.push(JSON.parse(JSON.stringify(TET.cur)));
        }
      } finally {
        Math.random = real;
      }
      return out;
    })()`);
    const want = [
      [[[1, 1, 1, 1]], '#22d3ee', 3],
      [[[1, 1, 1], [0, 1, 0]], '#a78bfa', 3],
      [[[1, 1], [1, 1]], '#fbbf24', 4],
      [[[1, 0, 0], [1, 1, 1]], '#60a5fa', 3],
      [[[0, 0, 1], [1, 1, 1]], '#fb923c', 3],
      [[[0, 1, 1], [1, 1, 0]], '#34d399', 3],
      [[[1, 1, 0], [0, 1, 1]], '#f472b6', 3],
    ];
    shapes.forEach((cur, n) => {
      assert.deepEqual(cur, { shape: want[n][0], color: want[n][1], x: want[n][2], y: 0 }, `shape ${n}`);
    });
    // The falling shape is a copy: turning it leaves the table alone.
    await p.scope(`TET.cur.shape[0][0] = 9`);
    assert.equal(await p.scope('TET_SHAPES[6][0][0]'), 1);
  });
});

test('moves stop at the walls and the stack; the four keys keep their default away', async () => {
  await withTetris(async (p) => {
    await startRun(p);
    await p.scope(place(2, 1, 5));
    await press(p, 'ArrowLeft');
    await press(p, 'a');
    assert.equal((await state(p)).cur.x, 0);
    for (let i = 0; i < 12; i++) await press(p, i % 2 ? 'D' : 'ArrowRight');
    assert.equal((await state(p)).cur.x, 8);
    await p.scope("TET.board[6][7] = '#888888'");
    await press(p, 'ArrowLeft');
    assert.equal((await state(p)).cur.x, 8, 'a filled cell stops the move');
    for (const k of ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'a', 'D', 'w', 'S']) {
      assert.equal(await press(p, k), true, k);
    }
    for (const k of ['x', 'Enter', 'q']) assert.equal(await press(p, k), false, k);
  });
});

test('turns by the walls and the stack: in place, one column left, one right, or not at all', async () => {
  const cases = [
    // [name, shape, x, y, turns already made, filled cells, want x, whether it turned]
    ['vertical bar in column 9', 0, 9, 5, 1, [], 9, false],
    ['vertical bar in column 8', 0, 8, 5, 1, [], 8, false],
    ['vertical bar in column 7 lies over 6..9', 0, 7, 5, 1, [], 6, true],
    ['bar at the left wall', 0, 0, 5, 1, [], 0, true],
    ['T in free space', 1, 4, 5, 0, [], 4, true],
    ['T blocked in place, free one left', 1, 4, 5, 0, [[5, 7]], 3, true],
    ['T blocked in place and left, free one right', 1, 4, 5, 0, [[5, 7], [4, 7]], 5, true],
    ['T blocked in all three places', 1, 4, 5, 0, [[5, 7], [4, 7], [6, 7]], 4, false],
    ['L against the right wall', 4, 8, 5, 1, [], 7, true],
  ];
  await withTetris(async (p) => {
    await startRun(p);
    for (const [name, n, x, y, turns, cells, wantX, turned] of cases) {
      const got = await p.scope(`(() => {
        TET.board = TET.board.map(() => new Array(10).fill(0));
        for (const [cx, cy] of ${JSON.stringify(cells)}) TET.board[cy][cx] = '#888888';
        ${place(n, x, y, turns)};
        const before = JSON.stringify(TET.cur.shape);
        const want = JSON.stringify(tetTurned(TET.cur.shape));
        document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', bubbles: true, cancelable: true }));
        const now = JSON.stringify(TET.cur.shape);
        return { x: TET.cur.x, y: TET.cur.y, turned: now === want && now !== before, same: now === before };
      })()`);
      assert.equal(got.x, wantX, name);
      assert.equal(got.y, y, name);
      assert.equal(turned ? got.turned : got.same, true, name);
    }
    // The vertical bar in column 7 becomes the horizontal bar over columns 6 to 9.
    await p.scope(`TET.board = TET.board.map(() => new Array(10).fill(0)); ${place(0, 7, 3, 1)}`);
    await press(p, 'w');
    assert.deepEqual((await state(p)).cur, { shape: [[1, 1, 1, 1]], color: '#22d3ee', x: 6, y: 3 });
  });
});

test('four turns bring every shape back to its first matrix', async () => {
  await withTetris(async (p) => {
    await startRun(p);
    const got = await p.scope(`(() => {
      const out = [];
      for (let n = 0; n < 7; n++) {
        ${place('n', 4, 4)};
        const seen = [JSON.stringify(TET.cur.shape)];
        for (let i = 0; i < 4; i++) {
          document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', bubbles: true, cancelable: true }));
          seen.push(JSON.stringify(TET.cur.shape));
        }
        out.push({ seen, x: TET.cur.x });
      }
      return out;
    })()`);
    got.forEach(({ seen, x }, n) => {
      assert.equal(seen[4], seen[0], `shape ${n}`);
      assert.equal(x, 4, `shape ${n} stays in its column`);
    });
    // A clockwise turn of the J: h × w becomes w × h with R[c][i] = M[h - 1 - i][c].
    assert.deepEqual(JSON.parse(got[3].seen[1]), [[1, 1], [1, 0], [1, 0]]);
    assert.deepEqual(JSON.parse(got[0].seen[1]), [[1], [1], [1], [1]]);
  });
});

test('a soft drop moves one row, or locks on the stack and brings the next shape at once', async () => {
  await withTetris(async (p) => {
    await startRun(p);
    await p.scope(`TET.acc = 123; ${place(2, 0, 12)}`);
    await press(p, 'ArrowDown');
    let s = await state(p);
    assert.deepEqual([s.cur.y, s.acc, s.score], [13, 123, 0]);
    await press(p, 's');
    s = await state(p);
    assert.deepEqual([s.cur.y, s.acc], [14, 123]);
    // Resting on the floor: the next press locks it and a new shape enters at the top.
    await p.scope(withDraws([0.5 / 7], "document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, cancelable: true }))"));
    s = await state(p);
    assert.deepEqual([s.cur.x, s.cur.y, s.cur.color, s.acc, s.score], [3, 0, '#22d3ee', 123, 0]);
    assert.deepEqual(await p.scope('[TET.board[14].slice(0, 3), TET.board[15].slice(0, 3)]'),
      [['#fbbf24', '#fbbf24', 0], ['#fbbf24', '#fbbf24', 0]]);
  });
});

test('full rows vanish from the bottom up: 100 points a row, one speed step per lock, down to the floor', async () => {
  const cases = [
    // [difficulty, rows below, speed before, want score, want speed, what is left at the bottom]
    ['normal', ['.#########', '.#########', '.#########', '.#########'], 620, 400, 585, ['..........']],
    ['normal', ['..#.......', '.#########', '.#########'], 620, 200, 585, ['#.#.......']],
    // Rows 13 and 15 full, 14 not: the same index is tested again after each removal.
    ['easy', ['.#........', '.#########', '.##.......', '.#########'], 820, 200, 775, ['##........', '###.......']],
    ['hard', ['.#########'], 120, 100, 80, ['#.........']],
    ['hard', ['.#########'], 80, 100, 80, ['#.........']],
    ['easy', ['.########.'], 820, 0, 820, ['#########.']],
  ];
  await withTetris(async (p) => {
    for (const [diff, rows, speed, wantScore, wantSpeed, left] of cases) {
      await startRun(p, diff);
      const got = await p.scope(`(() => {
        ${fill(rows)};
        TET.speed = ${speed};
        ${place(0, 0, 12, 1)};
        tetLock();
        const txt = (r) => r.map((v) => (v ? '#' : '.')).join('');
        return { board: TET.board.map(txt), score, speed: TET.speed, hud: scoreEl.textContent };
      })()`);
      const name = `${diff}: ${rows.join('/')}`;
      assert.equal(got.score, wantScore, name);
      assert.equal(got.hud, String(wantScore), `${name}: the HUD at once`);
      assert.equal(got.speed, wantSpeed, name);
      const bottom = got.board.slice(16 - left.length).map((r, i) => r.slice(0, left[i].length));
      assert.deepEqual(bottom, left, name);
    }
  });
});

test('every ten rows raise the level; garbage rows come from level 3 on normal, 2 on hard, never on easy', async () => {
  const cases = [
    // [difficulty, lines before, rows cleared, garbage before, want level, want garbage rows]
    ['hard', 9, 1, 0, 2, 1],
    ['hard', 8, 1, 0, 1, 0],
    ['normal', 9, 1, 0, 2, 0],
    ['normal', 19, 1, 0, 3, 1],
    ['normal', 16, 4, 0, 3, 1],
    ['normal', 29, 1, 1, 4, 2],
    ['easy', 29, 1, 0, 4, 0],
    ['easy', 9, 4, 0, 2, 0],
    // At most eight in a run; clearing a garbage row does not lower the count.
    ['hard', 79, 1, 8, 9, 8],
    ['hard', 69, 1, 7, 8, 8],
  ];
  await withTetris(async (p) => {
    for (const [diff, lines, cleared, garbage, level, wantGarbage] of cases) {
      await startRun(p, diff);
      const rows = Array(cleared).fill('.#########');
      const got = await p.scope(`(() => {
        setMsg('-');
        TET.lines = ${lines};
        TET.level = 1 + Math.floor(TET.lines / 10);
        TET.garbage = ${garbage};
        ${fill(rows)};
        ${place(0, 0, 16 - 4, 1)};
        tetLock();
        return { level: TET.level, lines: TET.lines, garbage: TET.garbage, msg: msgEl.textContent,
          bottom: TET.board[15].slice(), top: TET.board[0].slice() };
      })()`);
      const name = `${diff} ${lines}+${cleared}`;
      assert.equal(got.level, level, name);
      assert.equal(got.lines, lines + cleared, name);
      assert.equal(got.garbage, wantGarbage, name);
      const added = wantGarbage > garbage;
      if (added) {
        const holes = got.bottom.filter((v) => v === 0).length;
        assert.ok(got.bottom.every((v) => v === 0 || v === GREY), name);
        assert.ok(diff === 'hard' ? holes === 1 || holes === 2 : holes === 2, `${name}: ${holes} holes`);
      } else {
        assert.ok(!got.bottom.includes(GREY), `${name}: no garbage row`);
      }
      // Only the first garbage row of a run says so.
      assert.equal(got.msg, added && garbage === 0 ? '垃圾行出现，小心！' : '-', name);
    }
  });
});

test('a garbage row pushes the stack up and drops whatever filled the top row', async () => {
  await withTetris(async (p) => {
    await startRun(p, 'hard');
    const got = await p.scope(withDraws([0.9, 0.25, 0.5], `
      TET.board[0][2] = '#ff0000';
      TET.board[1][7] = '#00ff00';
      TET.board[15][4] = '#0000ff';
      tetAddGarbage();
      return JSON.parse(JSON.stringify(TET.board.map((r) => r.map((v) => v || '.'))));
    `));
    assert.deepEqual(got[0][7], '#00ff00');
    assert.ok(!got.flat().includes('#ff0000'), 'the top row is gone');
    assert.equal(got[14][4], '#0000ff');
    // Two holes (the first draw is not below 0.5): column 2, then the fifth of the nine others, 5.
    assert.deepEqual(got[15], [GREY, GREY, '.', GREY, GREY, '.', GREY, GREY, GREY, GREY]);
  });
});

test('garbage holes are distinct and their draws end, even under a constant random source', { timeout: 30000 }, async () => {
  const cases = [
    // [difficulty, the constant draw, want holes]
    ['normal', 0, [0, 1]],
    ['normal', 0.5, [4, 5]],
    ['normal', 0.99999, [8, 9]],
    ['hard', 0.2, [2]],
    ['hard', 0.5, [4, 5]],
    ['hard', 0.99999, [8, 9]],
  ];
  await withTetris(async (p) => {
    for (const [diff, v, holes] of cases) {
      await startRun(p, diff);
      const got = await p.scope(`(() => {
        const real = Math.random;
        Math.random = () => ${v};
        try { tetAddGarbage(); } finally { Math.random = real; }
        return TET.board[15].flatMap((c, i) => (c === 0 ? [i] : []));
      })()`);
      assert.deepEqual(got, holes, `${diff} at ${v}`);
    }
    // Under the seeded source: always distinct, every column a hole now and then, and on
    // hard about half the rows with one hole.
    for (const diff of ['normal', 'hard']) {
      await startRun(p, diff);
      const got = await p.scope(`(() => {
        const counts = [0, 0, 0];
        const cols = new Array(10).fill(0);
        for (let i = 0; i < 2000; i++) {
          TET.garbage = 0;
          tetAddGarbage();
          const holes = TET.board[15].flatMap((c, k) => (c === 0 ? [k] : []));
          counts[holes.length]++;
          for (const k of holes) cols[k]++;
        }
        return { counts, cols };
      })()`);
      assert.equal(got.counts[0], 0, diff);
      if (diff === 'normal') assert.equal(got.counts[2], 2000);
      else assert.ok(got.counts[1] > 850 && got.counts[1] < 1150, JSON.stringify(got.counts));
      assert.ok(got.cols.every((n) => n > 100), `${diff}: ${got.cols}`);
    }
  });
});

test('the run ends inside the loop when the next shape does not fit, and that frame draws nothing', async () => {
  await withTetris(async (p) => {
    await startRun(p);
    const got = await p.scope(`(() => {
      score = 300;
      // The upright bar rests on row 4 and locks; the next bar, over columns 3 to 6, meets row 0.
      TET.board[4][0] = '#888888';
      TET.board[0][5] = '#888888';
      ${place(0, 0, 0, 1)};
      TET.acc = 0;
      ctx.fillStyle = '#010203';
      ctx.fillRect(0, 0, 360, 360);
      const real = Math.random;
      Math.random = () => 0.5 / 7;
      try { tetLoop(lastT + TET.speed); } finally { Math.random = real; }
      return { runState, cur: TET.cur, raf, msg: msgEl.textContent, best: localStorage.getItem('zuvo_best_tetris_normal'),
        px: Array.from(ctx.getImageData(180, 200, 1, 1).data.slice(0, 3)) };
    })()`);
    assert.deepEqual([got.runState, got.cur, got.raf, got.msg, got.best],
      ['over', null, 0, '堆到顶啦！这局 300 分', '300']);
    assert.deepEqual(got.px, [1, 2, 3], 'no draw after the end');
    // Theme and language while over redraw without a falling shape.
    await p.scope("THEME = 'dark'; applyTheme(); redrawGame()");
    assert.equal(await p.scope('runState'), 'over');
    await press(p, 'ArrowDown');
    assert.equal((await state(p)).runState, 'over', 'keys while over do nothing');
  });
});

test('a soft drop that ends the run draws the well with the locked shape, and later redraws hold', async () => {
  for (const lang of ['zh', 'en']) {
    await withTetris(async (p) => {
      await p.scope(`applyLang('${lang}')`);
      await startRun(p);
      await p.scope(`score = 700;
        TET.board[2][3] = '#888888';
        TET.board[2][4] = '#888888';
        ${place(2, 3, 0)}`);
      // The square rests on row 2: this press locks it, and the next bar meets it.
      await p.scope(withDraws([0.5 / 7], "document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, cancelable: true }))"));
      const s = await state(p);
      assert.deepEqual([s.runState, s.cur, s.msg], ['over', null,
        lang === 'zh' ? '堆到顶啦！这局 700 分' : 'Stack reached the top! Score 700']);
      const cell = await p.scope('Array.from(ctx.getImageData(90 + 18 * 3 + 9, 36 + 18 * 1 + 12, 1, 1).data.slice(0, 3))');
      assert.deepEqual(cell, [0xfb, 0xbf, 0x24], 'the locked square is drawn');
      // A theme change redraws the well without a falling shape.
      await p.scope("THEME = 'dark'; applyTheme(); redrawGame()");
      assert.deepEqual(await p.scope('Array.from(ctx.getImageData(20, 200, 1, 1).data.slice(0, 3))'), [0x11, 0x18, 0x27]);
      // A language switch while over brings a fresh ready well.
      await p.scope(`applyLang('${lang === 'zh' ? 'en' : 'zh'}')`);
      assert.equal((await state(p)).runState, 'ready');
      assert.ok((await state(p)).cur);
    });
  }
});

test('the loop falls one row per interval of unpaused time, pauses and resumes from the same place', async () => {
  await withTetris(async (p) => {
    const frames = (await countFrames(p)).states;
    await p.page.clock.runFor(3000);
    assert.deepEqual(await frames(), [], 'ready');

    await startRun(p, 'normal', { hold: false });
    await p.scope(place(2, 4, 0));
    await p.page.clock.runFor(600);
    assert.equal((await state(p)).cur.y, 0);
    await p.page.clock.runFor(40);
    assert.equal((await state(p)).cur.y, 1);
    await p.page.clock.runFor(300);
    await p.page.keyboard.press('Space');
    const atPause = await state(p);
    assert.equal(atPause.runState, 'paused');
    const requested = (await frames()).length;
    await p.page.clock.runFor(60000);
    assert.equal((await frames()).length, requested, 'no frame while paused');
    assert.deepEqual(await state(p), atPause);
    // Keys while paused do nothing.
    await press(p, 'ArrowDown');
    await press(p, 'ArrowLeft');
    assert.deepEqual((await state(p)).cur, atPause.cur);

    await p.page.keyboard.press('Space');
    assert.equal(await p.scope('msgEl.textContent'), '继续游戏中');
    await p.page.clock.runFor(620 - atPause.acc - 20);
    assert.equal((await state(p)).cur.y, 1);
    await p.page.clock.runFor(40);
    assert.equal((await state(p)).cur.y, 2);
    assert.ok((await frames()).every((s) => s === 'running'), 'frames only while running');

    // Left alone the shapes pile up in the middle until one does not fit.
    await p.page.clock.runFor(620 * 16 * 10);
    assert.equal(await p.scope('runState'), 'over');
    const atEnd = (await frames()).length;
    await p.page.clock.runFor(5000);
    assert.equal((await frames()).length, atEnd, 'no frame when over');
  });
});

test('a long frame runs every fall due; a frame stamped before the clock counts no time', async () => {
  await withTetris(async (p) => {
    await startRun(p);
    await p.scope(`${place(2, 4, 0)}; TET.acc = 100`);
    await p.scope('tetLoop(lastT + 3 * 620 + 10); cancelFrame()');
    let s = await state(p);
    assert.deepEqual([s.cur.y, s.acc], [3, 110]);
    // Earlier than lastT: nothing is taken off the gathered time.
    await p.scope('tetLoop(lastT - 500); cancelFrame()');
    s = await state(p);
    assert.deepEqual([s.cur.y, s.acc], [3, 110]);
    await p.scope('tetLoop(lastT + 510); cancelFrame()');
    s = await state(p);
    assert.deepEqual([s.cur.y, s.acc], [4, 0]);
  });
});

test('the best score is kept per difficulty', async () => {
  await withTetris(async (p) => {
    for (const [diff, sc] of [['hard', 500], ['easy', 200], ['hard', 300]]) {
      await startRun(p, diff);
      await p.scope(`score = ${sc}; for (const x of [3, 4, 5]) TET.board[0][x] = '#888888'; tetSpawn()`);
      assert.equal(await p.scope('runState'), 'over');
    }
    assert.deepEqual(await p.scope(`['hard', 'easy', 'normal'].map((d) =>
      localStorage.getItem('zuvo_best_tetris_' + d))`), ['500', '200', null]);
    await p.scope("setDiff('tetris', 'hard'); refreshForGame()");
    assert.equal(await p.scope('bestEl.textContent'), '500');
  });
});

test('the well is drawn in the palette: backdrop, grid, cells with their bars, and the level caption', async () => {
  for (const [colorScheme, lang, caption] of [['light', 'zh', '第 3 关'], ['dark', 'en', 'Lv.3']]) {
    await withTetris(async (p) => {
      await p.scope(`applyLang('${lang}')`);
      await startRun(p);
      const px = await p.scope(`(() => {
        const texts = [];
        const real = ctx.fillText;
        ctx.fillText = function (s, x, y) { texts.push([s, x, y, ctx.textAlign, ctx.font, ctx.fillStyle]); return real.apply(this, arguments); };
        TET.level = 3;
        TET.board[15][0] = '#64748b';
        ${place(1, 4, 5)};
        try { tetDraw(); } finally { ctx.fillText = real; }
        const at = (x, y) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3));
        return {
          texts,
          bg: at(20, 200),
          backdrop: at(87, 200),
          cellMid: at(90 + 9, 36 + 18 * 15 + 12),
          bar: at(90 + 9, 36 + 18 * 15 + 6),
          cur: at(90 + 18 * 5 + 9, 36 + 18 * 6 + 12),
          curGap: at(90 + 18 * 4 + 9, 36 + 18 * 6 + 9),
          pal: [PAL.bg, PAL.ink],
        };
      })()`);
      const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
      assert.deepEqual(px.bg, rgb(px.pal[0]), colorScheme);
      assert.equal(px.pal[0], colorScheme === 'dark' ? '#111827' : '#fdfaf3');
      assert.notDeepEqual(px.backdrop, px.bg, 'the backdrop tints the well');
      assert.deepEqual(px.cellMid, rgb('#64748b'));
      assert.ok(px.bar.every((c, i) => c > rgb('#64748b')[i]), 'the bar lightens the cell');
      assert.deepEqual(px.cur, rgb('#a78bfa'));
      assert.notDeepEqual(px.curGap, rgb('#a78bfa'));
      assert.deepEqual(px.texts, [[caption, 180, 24, 'center', 'bold 14px sans-serif', px.pal[1]]]);
    }, { colorScheme });
  }
});
