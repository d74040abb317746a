// Five in a row on the assembled page: clicks, the delayed reply, win, block and draw, the
// line values, the easy pick, the pause card, and the fast reply against the plain one.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { closeBrowser } from './harness.mjs';
import { withGame } from './game-page.mjs';
import { SEEDED } from './gomoku-sudoku-seeded.mjs';

after(closeBrowser);

const ORACLE = readFileSync(new URL('./gomoku-oracle.js', import.meta.url), 'utf8');

const withGomoku = (fn) => withGame('gomoku', 11, async (p) => {
  await p.scope(`window.__O = ${ORACLE}; 1`);
  await fn(p);
});

async function ready(p, diff) {
  await p.scope(`setDiff('gomoku', '${diff}'); refreshForGame()`);
}

// A real mouse click on intersection (r, c) of the current board.
async function clickPoint(p, r, c) {
  const at = await p.scope(`(() => {
    const L = gmLayout(); const box = cv.getBoundingClientRect();
    return { x: box.left + (L.left + ${c} * L.s) * box.width / 360, y: box.top + (L.top + ${r} * L.s) * box.height / 360 };
  })()`);
  await p.page.mouse.click(at.x, at.y);
}

const rows = (text) => text.trim().split(/\s+/).map((row) => Array.from(row, Number));
// Nine rows of 9 points without any five, however a point is refilled.
const NO_FIVE = rows('221122112 112211221 221122112 112211221 221122112 112211221 221122112 112211221 221122112');

const stones = (p) => p.scope('GM.board.flat().reduce((m, v) => (m[v]++, m), [0, 0, 0])');
const msg = (p) => p.scope('msgEl.textContent');

test('the first click only starts; the next places black and the reply comes 180 ms later near it', async () => {
  await withGomoku(async (p) => {
    await ready(p, 'normal');
    await clickPoint(p, 5, 5);
    assert.equal(await p.scope('runState'), 'running');
    assert.deepEqual(await stones(p), [121, 0, 0]);
    assert.equal(await msg(p), '点击棋盘落子');
    await clickPoint(p, 4, 6);
    assert.deepEqual(await stones(p), [120, 1, 0]);
    assert.equal(await p.scope('GM.turn'), 'ai');
    assert.equal(await msg(p), '电脑思考中…');
    await clickPoint(p, 2, 2); // ignored while the reply is pending
    await p.page.clock.runFor(179);
    assert.deepEqual(await stones(p), [120, 1, 0]);
    await p.page.clock.runFor(1);
    assert.deepEqual(await stones(p), [119, 1, 1]);
    const [r, c] = await p.scope('GM.last');
    assert.ok(Math.abs(r - 4) <= 2 && Math.abs(c - 6) <= 2, `reply at ${r},${c}`);
    assert.equal(await msg(p), '轮到你了');
    assert.deepEqual(await p.scope('[GM.turn, score, scoreEl.textContent, bestEl.textContent]'), ['player', 0, '0', '0']);
  });
});

test('win before block; two threats: the first in candidate order is blocked and black wins on the other', async () => {
  await withGomoku(async (p) => {
    await ready(p, 'hard');
    await p.page.keyboard.press('Space');
    // white four in row 0 and black four in row 2: white makes its five
    await p.scope(`GM.board[0].splice(0, 4, 2, 2, 2, 2); GM.board[2].splice(0, 4, 1, 1, 1, 1); GM.turn = 'ai'; gmAI()`);
    assert.deepEqual(await p.scope('[GM.last, GM.over, runState]'), [[0, 4], true, 'over']);
    assert.equal(await msg(p), '电脑连成五子，再试一局吧');
    assert.equal(await p.scope('GM.board[2][4]'), 0);

    // black threatens at (6,1) and (6,9) (open four), white has nothing
    await p.page.keyboard.press('Space');
    await p.scope(`GM.board[6].splice(2, 4, 1, 1, 1, 1); GM.board[9].splice(2, 3, 2, 2, 2); GM.turn = 'ai'`);
    const first = await p.scope('__O.findWin(GM.board, 1)');
    assert.ok(first && first.r === 6 && [1, 6].includes(first.c));
    await p.scope('gmAI()');
    assert.deepEqual(await p.scope('GM.last'), [first.r, first.c]);
    await clickPoint(p, 6, first.c === 1 ? 6 : 1);
    assert.equal(await p.scope('runState'), 'over');
    assert.equal(await msg(p), '五子连珠！你赢啦 🎉');
    assert.equal(await p.scope('t(GM.turn === "player" ? "gm.youblack" : "gm.aithink")'), '你执黑 · 点棋盘落子');
  });
});

test('a line of six wins; a full board after black is a draw; R during the delay drops the reply', async () => {
  await withGomoku(async (p) => {
    await ready(p, 'easy');
    await p.page.keyboard.press('Space');
    await p.scope('GM.board[4].splice(0, 6, 1, 1, 1, 0, 1, 1)');
    await clickPoint(p, 4, 3);
    assert.equal(await msg(p), '五子连珠！你赢啦 🎉');

    await p.page.keyboard.press('Space');
    await p.scope(`GM.board = ${JSON.stringify(NO_FIVE)}; GM.board[8][8] = 0`);
    await clickPoint(p, 8, 8);
    assert.deepEqual(await p.scope('[runState, GM.over]'), ['over', true]);
    assert.equal(await msg(p), '平局！棋盘满了');

    await p.page.keyboard.press('Space');
    await clickPoint(p, 4, 4);
    assert.deepEqual(await stones(p), [80, 1, 0]);
    await p.page.clock.runFor(100);
    await p.page.keyboard.press('r');
    await p.page.clock.runFor(500);
    assert.deepEqual(await stones(p), [81, 0, 0]);
    assert.deepEqual(await p.scope('[runState, GM.turn, GM.last]'), ['running', 'player', null]);
  });
});

test('line values: the worked example, exactly; the board value is the two totals', async () => {
  await withGomoku(async (p) => {
    assert.equal(await p.scope('gmLineScore([0, 2, 2, 2, 2, 0, 0], 2, 1)'), 3200 + 3200 + 260 + 2 * 220000);
    assert.equal(await p.scope('gmLineScore([1, 2, 2, 2, 2, 0, 0], 2, 1)'), 3200 + 260 + 220000);
    assert.equal(await p.scope('gmLineScore([0, 2, 2, 2, 2, 0, 0], 1, 2)'), 0);
    assert.equal(await p.scope('gmLineScore([2, 2, 2, 2, 2, 2], 2, 1)'), 1200000);
  });
});

test('counts, ratings and values kept by delta equal recomputing them, trial stone by stone', async () => {
  await withGomoku(async (p) => {
    const bad = await p.scope(`(() => {
      const errors = [];
      for (const size of [9, 11, 13]) {
        for (const b of __O.positions(size, 8, size)) {
          gmLoad(b);
          let x = 12345 + size;
          const put = [];
          for (let step = 0; step < 12; step++) {
            x = (x * 1103515245 + 12345) % 2147483648;
            const empty = [];
            for (let i = 0; i < size * size; i++) if (GE.cell[i] === 0) empty.push(i);
            if (!empty.length) break;
            const i = empty[x % empty.length];
            const who = 1 + (step % 2);
            const after = gmEvalAfter(i, who);
            gmPut(i, who, 1);
            put.push([i, who]);
            if (after !== gmEvalBoard()) errors.push('eval after ' + i);
            if (step % 4 === 3) { gmPut(put[put.length - 1][0], put[put.length - 1][1], -1); put.pop(); }
            const board = [];
            for (let r = 0; r < size; r++) board.push(Array.from(GE.cell.subarray(r * size, (r + 1) * size)));
            const mine = { a: GE.a, p: GE.p, r1: Array.from(GE.r1), r2: Array.from(GE.r2), nb: Array.from(GE.nb) };
            if (gmEvalBoard() !== __O.evalBoard(board)) errors.push('value ' + size);
            for (let q = 0; q < size * size; q++) {
              if (board[Math.floor(q / size)][q % size] !== 0) continue;
              const r = Math.floor(q / size), c = q % size;
              if (mine.r1[q] !== __O.likely(board, r, c, 1) || mine.r2[q] !== __O.likely(board, r, c, 2)) errors.push('rating ' + q);
            }
            gmLoad(board);
            if (GE.a !== mine.a || GE.p !== mine.p) errors.push('totals ' + size);
            for (const [q, w] of put.slice().reverse()) gmPut(q, w, -1);
            for (const [q, w] of put) gmPut(q, w, 1);
          }
        }
      }
      return errors.slice(0, 5);
    })()`);
    assert.deepEqual(bad, []);
  });
});

test('equal ratings keep row-major order; the easy pick with two and three candidates left', async () => {
  await withGomoku(async (p) => {
    const order = await p.scope(`(() => {
      const b = Array.from({ length: 11 }, () => new Array(11).fill(0));
      b[5][5] = 1;
      gmLoad(b);
      const count = gmCandidates(24, 0);
      return { mine: Array.from(GE.candIdx[0].subarray(0, count), (i) => [Math.floor(i / 11), i % 11]),
        rates: Array.from(GE.candRate[0].subarray(0, count)),
        plain: __O.candidates(b, 24).map((m) => [m.r, m.c]) };
    })()`);
    assert.deepEqual(order.mine, order.plain);
    for (let k = 1; k < order.mine.length; k++) {
      if (order.rates[k] !== order.rates[k - 1]) continue;
      const [a, b] = [order.mine[k - 1], order.mine[k]];
      assert.ok(a[0] * 11 + a[1] < b[0] * 11 + b[1], 'ties in row-major order');
    }

    // Late in a 9 × 9 game: the pick runs over the candidates that are left; a draw near 1
    // takes the last of them (the four-slot pick reached past the list).
    for (const holes of [[[0, 0], [8, 8]], [[0, 0], [4, 4], [8, 8]]]) {
      const board = NO_FIVE.map((row) => row.slice());
      for (const [r, c] of holes) board[r][c] = 0;
      const got = await p.scope(`(() => {
        const b = ${JSON.stringify(board)};
        const real = Math.random;
        let draws = 0;
        Math.random = () => { draws++; return 0.999; };
        try {
          const plain = __O.candidates(b, 4).map((m) => [m.r, m.c]);
          const wins = [__O.findWin(b, 2), __O.findWin(b, 1)];
          return { choice: gmChoose(b, 'easy'), plain, wins, draws };
        } finally { Math.random = real; }
      })()`);
      assert.deepEqual(got.wins, [null, null]);
      assert.equal(got.plain.length, holes.length);
      assert.deepEqual(got.choice.point, got.plain[holes.length - 1]);
      assert.equal(got.draws, 1);
    }
  });
});

// The pause card's middle, white on the light theme, against the board's background.
const cardPixel = (p) => p.scope('Array.from(ctx.getImageData(100, 230, 1, 1).data).join(",")');

test('removing the ghost or a reply while paused keeps the pause card and the paused label', async () => {
  await withGomoku(async (p) => {
    await ready(p, 'normal');
    const box = await p.page.locator('#cv').boundingBox();
    const mid = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await p.page.mouse.move(mid.x, mid.y);
    assert.deepEqual(await p.scope('GM.hover'), [5, 5]); // the ghost follows on the ready board
    await p.page.keyboard.press('Space');
    await p.page.mouse.move(mid.x + 1, mid.y + 1);
    assert.deepEqual(await p.scope('GM.hover'), [5, 5]);
    await p.scope('pauseGame()');
    const card = await cardPixel(p);
    assert.equal(card, '255,255,255,255');
    await p.page.mouse.move(mid.x + 40, mid.y);
    assert.equal(await p.scope('GM.hover'), null);
    assert.equal(await cardPixel(p), card);

    await p.scope('resumeGame()');
    await clickPoint(p, 5, 5);
    await p.scope('pauseGame()');
    await p.page.clock.runFor(200);
    assert.deepEqual(await stones(p), [119, 1, 1]);
    assert.equal(await cardPixel(p), card);
    assert.equal(await msg(p), '已暂停 · R 重开');
    assert.deepEqual(await p.scope('[runState, GM.turn]'), ['paused', 'player']);
    await p.page.mouse.move(mid.x, mid.y + 60);
    await p.page.mouse.click(mid.x, mid.y + 60); // clicks do nothing while paused
    assert.deepEqual(await stones(p), [119, 1, 1]);
  });
});

// Seeded positions of each size on every difficulty: the same point, root values and
// random draws from the game's reply and from the plain one.
for (const size of [9, 11, 13]) {
  test(`same moves as the plain reply on ${size} × ${size}`, async () => {
    await withGomoku(async (p) => {
      const r = await p.scope(`(() => {
        const seeded = ${SEEDED};
        const real = Math.random;
        const out = { positions: 0, searched: 0, wins: 0, differ: [] };
        try {
          for (const [k, b] of __O.positions(${size}, 110, ${size} * 101).entries()) {
            out.positions++;
            for (const diff of ['easy', 'normal', 'hard']) {
              const d1 = seeded(k);
              const fast = gmChoose(b, diff);
              const d2 = seeded(k);
              const plain = __O.choose(b, diff);
              if (plain.roots.length) out.searched++;
              else if (!d2.length) out.wins++;
              if (JSON.stringify([fast, d1]) !== JSON.stringify([plain, d2])) out.differ.push([k, diff]);
            }
          }
        } finally { Math.random = real; }
        return out;
      })()`);
      assert.equal(r.positions, 110);
      assert.deepEqual(r.differ, []);
      assert.ok(r.searched > 100, `searched ${r.searched}`);
      assert.ok(r.wins > 0, 'some positions end in a win or a block');
    });
  });
}
