// Sudoku on the assembled page: selection, digit keys, conflicts, solving and levels, and the
// puzzles against the plain way of making them.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { withPage, closeBrowser } from './harness.mjs';
import { startRun as startGameRun } from './game-page.mjs';
import { SEEDED } from './gomoku-sudoku-seeded.mjs';

after(closeBrowser);

const ORACLE = readFileSync(new URL('./sudoku-oracle.js', import.meta.url), 'utf8');
const OPTS = { seed: 5, storage: { zuvo_first_tip: '1', nubrik_last_game: 'sudoku' } };

async function withSudoku(fn) {
  await withPage({ ...OPTS, scopeOf: 'sudoku' }, async (p) => {
    assert.equal(await p.scope('game'), 'sudoku');
    await fn(p);
  });
}

const startRun = (p, diff) => startGameRun(p, 'sudoku', diff, { hold: false });

async function clickCell(p, r, c) {
  const at = await p.scope(`(() => {
    const L = suLayout(); const box = cv.getBoundingClientRect();
    return { x: box.left + (L.left + (${c} + 0.5) * L.cell) * box.width / 360, y: box.top + (L.top + (${r} + 0.5) * L.cell) * box.height / 360 };
  })()`);
  await p.page.mouse.click(at.x, at.y);
}

// The blanks of the current puzzle and the digits that solve it (by the plain counter's
// branching, with the grid handed in as a copy).
const blanks = (p) => p.scope(`(() => {
  const out = [];
  for (let r = 0; r < SU.n; r++) for (let c = 0; c < SU.n; c++) if (!SU.given[r][c]) out.push([r, c]);
  return out;
})()`);
const solution = (p) => p.scope(`(() => {
  const g = suFromRows(SU.board.map((row, r) => row.map((v, c) => (SU.given[r][c] ? v : 0))), SU.n, SU.boxR, SU.boxC);
  const fill = (i) => {
    if (i === g.cells) return true;
    if (g.v[i]) return fill(i + 1);
    for (let d = 1; d <= g.n; d++) {
      if (suUsed(g, i) & (1 << d)) continue;
      suSet(g, i, d);
      if (fill(i + 1)) return true;
      suClear(g, i);
    }
    return false;
  };
  fill(0);
  return suToRows(g);
})()`);
const state = (p) => p.scope('({ score, sel: SU.sel, msg: msgEl.textContent, runState, level: SU.level })');

test('digits above the side are ignored; the same digit again scores nothing; keypad digits count', async () => {
  await withSudoku(async (p) => {
    for (const [diff, n, ignored] of [['easy', 4, '56789'], ['normal', 6, '789']]) {
      await startRun(p, diff);
      assert.equal(await p.scope('SU.n'), n);
      const [r, c] = (await blanks(p))[0];
      await clickCell(p, r, c);
      assert.equal((await state(p)).sel, r * n + c);
      for (const k of ignored) await p.page.keyboard.press(k);
      assert.equal(await p.scope(`SU.board[${r}][${c}]`), 0);
      assert.equal((await state(p)).score, 0);
      // the keypad's 2 with Num Lock on, as the system delivers it
      const prevented = await p.scope(`(() => {
        const e = new KeyboardEvent('keydown', { key: '2', code: 'Numpad2', location: 3, bubbles: true, cancelable: true });
        document.dispatchEvent(e);
        return e.defaultPrevented;
      })()`);
      assert.equal(prevented, true);
      assert.equal(await p.scope(`SU.board[${r}][${c}]`), 2);
      await p.page.keyboard.press('2');
      assert.equal((await state(p)).score, 1);
      await p.page.keyboard.press('1');
      assert.equal((await state(p)).score, 2); // an overwrite counts
    }
  });
});

test('a conflict is written, counted and answered; a full grid with repeats says so and play goes on', async () => {
  await withSudoku(async (p) => {
    await startRun(p, 'hard');
    const sol = await solution(p);
    const holes = await blanks(p);
    assert.equal(holes.length, 50);
    // a digit that a given of the same row holds
    const [r0, c0] = holes[0];
    const rowGiven = await p.scope(`SU.board[${r0}].find((v, c) => SU.given[${r0}][c])`);
    await clickCell(p, r0, c0);
    await p.page.keyboard.press(String(rowGiven));
    let s = await state(p);
    assert.deepEqual([s.score, s.msg], [1, '有冲突，再想想～']);
    assert.equal(await p.scope(`SU.board[${r0}][${c0}]`), rowGiven);
    // a correct digit elsewhere leaves the message; a given cell keeps the selection
    const [r1, c1] = holes[1];
    await clickCell(p, r1, c1);
    await p.page.keyboard.press(String(sol[r1][c1]));
    s = await state(p);
    assert.deepEqual([s.score, s.msg], [2, '有冲突，再想想～']);
    const given = await p.scope('(() => { for (let i = 0; i < 81; i++) if (SU.given[Math.floor(i / 9)][i % 9]) return [Math.floor(i / 9), i % 9]; })()');
    await clickCell(p, given[0], given[1]);
    assert.equal((await state(p)).sel, r1 * 9 + c1);
    // fill every other blank correctly: the grid is full, one repeat left
    for (const [r, c] of holes.slice(2)) {
      await p.scope(`SU.sel = ${r * 9 + c}; suInput(${sol[r][c]})`);
    }
    s = await state(p);
    assert.deepEqual([s.score, s.msg, s.runState, s.level], [50, '有冲突，再想想～', 'running', 1]);
    await p.scope(`setMsg('-')`);
    await clickCell(p, r0, c0);
    await p.page.keyboard.press(String(sol[r0][c0]));
    s = await state(p);
    assert.deepEqual([s.runState, s.level, s.score], ['over', 2, 51]);
    assert.equal(s.msg, '第 1 题完成！🎉 用了 51 次填写');
    assert.equal(await p.scope('bestEl.textContent'), '51');
  });
});

test('levels: Space after a solve plays puzzle 2 with a new grid; R restarts with the score at 0; the main button returns to level 1', async () => {
  await withSudoku(async (p) => {
    await p.scope(`setDiff('sudoku', 'easy'); refreshForGame()`);
    const shown = await p.scope('JSON.stringify(SU.board)');
    await p.page.keyboard.press('Space');
    assert.notEqual(await p.scope('JSON.stringify(SU.board)'), shown);
    const sol = await solution(p);
    for (const [r, c] of await blanks(p)) await p.scope(`SU.sel = ${r * 4 + c}; suInput(${sol[r][c]})`);
    assert.deepEqual(await p.scope('[runState, SU.level, score]'), ['over', 2, 6]);
    await p.page.keyboard.press('Space');
    assert.deepEqual(await p.scope('[runState, SU.level, score, SU.sel]'), ['running', 2, 0, -1]);
    const [r, c] = (await blanks(p))[0];
    await clickCell(p, r, c);
    await p.page.keyboard.press('1');
    await p.page.keyboard.press('r');
    assert.deepEqual(await p.scope('[runState, SU.level, score, SU.sel, scoreEl.textContent]'), ['running', 2, 0, -1, '0']);
    await p.scope('pauseGame()');
    await p.page.keyboard.press('1'); // ignored while paused
    assert.equal(await p.scope('score'), 0);
    await p.scope('gameOver("x")');
    await p.scope('mainBtn.click()');
    assert.deepEqual(await p.scope('[runState, SU.level]'), ['ready', 1]);
    assert.equal(await p.scope('bestEl.textContent'), '6');
  });
});

// For each size, 200 seeded puzzles: the game's equals the plain one's, an independent
// solver (first blank, digits downwards, no masks) finds exactly one solution, and the blank
// count is the target.
test('200 seeded puzzles of each size match the plain making and have one solution', async () => {
  await withSudoku(async (p) => {
    const r = await p.scope(`(() => {
      const O = ${ORACLE};
      const seeded = ${SEEDED};
      const count = (g, n, br, bc) => {
        const cells = g.flat();
        const ok = (i, d) => {
          const r = Math.floor(i / n), c = i % n;
          for (let k = 0; k < n; k++) if (cells[r * n + k] === d || cells[k * n + c] === d) return false;
          const r0 = r - r % br, c0 = c - c % bc;
          for (let y = r0; y < r0 + br; y++) for (let x = c0; x < c0 + bc; x++) if (cells[y * n + x] === d) return false;
          return true;
        };
        let found = 0;
        const go = (i) => {
          if (found > 1) return;
          while (i < cells.length && cells[i]) i++;
          if (i === cells.length) { found++; return; }
          for (let d = n; d >= 1; d--) if (ok(i, d)) { cells[i] = d; go(i + 1); cells[i] = 0; }
        };
        go(0);
        return found;
      };
      const real = Math.random;
      const out = {};
      try {
        for (const diff of ['easy', 'normal', 'hard']) {
          setDiff('sudoku', diff);
          const { n, boxR, boxC, blanks } = suCfg();
          const res = { same: 0, unique: 0, target: 0, valid: 0 };
          for (let k = 0; k < 200; k++) {
            seeded(1000 + k);
            suGen();
            const mine = { board: SU.board, given: SU.given };
            seeded(1000 + k);
            const plain = O.gen(n, boxR, boxC, blanks);
            if (JSON.stringify(mine) === JSON.stringify(plain)) res.same++;
            if (count(SU.board, n, boxR, boxC) === 1 && suCountSol(SU.board, n, boxR, boxC, 2) === 1) res.unique++;
            if (SU.board.flat().filter((v) => v === 0).length === blanks) res.target++;
            if (SU.given.flat().every((g, i) => g === (SU.board.flat()[i] !== 0))) res.valid++;
          }
          out[diff] = res;
        }
      } finally { Math.random = real; }
      return out;
    })()`);
    const all = { same: 200, unique: 200, target: 200, valid: 200 };
    assert.deepEqual(r, { easy: all, normal: all, hard: all });
  });
});
