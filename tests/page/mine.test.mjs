// Minesweeper on the assembled page, played with the real mouse: the safe first dig, flags,
// the flood, the loss, clears and levels, and the board's drawing sizes.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

const OPTS = { seed: 7, storage: { zuvo_first_tip: '1', nubrik_last_game: 'mine' } };

async function withMine(fn, opts = {}) {
  await withPage({ ...OPTS, scopeOf: 'mine', ...opts }, async (p) => {
    assert.equal(await p.scope('game'), 'mine');
    const box = await p.page.locator('#cv').boundingBox();
    // The middle of a cell, in page pixels.
    const at = async (r, c) => {
      const s = 360 / (await p.scope('M.cols'));
      return { x: box.x + (c + 0.5) * s * box.width / 360, y: box.y + (r + 0.5) * s * box.height / 360 };
    };
    const dig = async (r, c) => { const q = await at(r, c); await p.page.mouse.click(q.x, q.y); };
    const flag = async (r, c) => { const q = await at(r, c); await p.page.mouse.click(q.x, q.y, { button: 'right' }); };
    await fn({ ...p, dig, flag, box });
  });
}

const ready = (p, diff = 'normal') => p.scope(`setDiff('mine', '${diff}'); refreshForGame()`);
// A random source stuck at 0 plants the mines on the first free cells in row-major order.
const readyStuck = (p, diff = 'normal') => p.scope(`Math.random = () => 0; setDiff('mine', '${diff}'); refreshForGame()`);

const state = (p) => p.scope(`({ level: M.level, rows: M.rows, mines: M.mines, open: M.openCount, flags: M.flags,
  started: M.started, over: M.over, score, runState, msg: msgEl.textContent,
  planted: M.grid.flat().filter((x) => x.mine).length })`);

// Cells as "r,c" lists, for comparing sets.
const cellsWhere = (p, test) => p.scope(`M.grid.flatMap((row, r) => row.flatMap((x, c) => (${test})(x) ? [r + ',' + c] : []))`);

test('mine counts and board sizes by level and difficulty', async () => {
  const table = [
    // [level, size, easy, normal, hard]
    [1, 9, 10, 13, 16], [2, 9, 10, 14, 17], [3, 11, 16, 21, 26], [4, 11, 17, 22, 27],
    [5, 12, 22, 28, 33], [6, 12, 23, 29, 35], [10, 12, 28, 33, 39], [15, 12, 33, 39, 39],
    [20, 12, 39, 39, 39], [40, 12, 39, 39, 39],
  ];
  await withMine(async (p) => {
    for (const [level, size, ...counts] of table) {
      const got = await p.scope(`['easy', 'normal', 'hard'].map((d) => { setDiff('mine', d); M.level = ${level};
        mineReset(); return [M.rows, M.cols, M.mines, M.grid.length, M.grid[0].length]; })`);
      assert.deepEqual(got, counts.map((m) => [size, size, m, size, size]), `level ${level}`);
    }
  });
});

test('the first dig is safe: 3 × 3 cut at the edges on easy and normal, the cell only on hard', { timeout: 60000 }, async () => {
  const cases = [
    // [difficulty, dug cell, safe cells]
    ['normal', [0, 0], ['0,0', '0,1', '1,0', '1,1']],
    ['easy', [8, 8], ['7,7', '7,8', '8,7', '8,8']],
    ['normal', [0, 4], ['0,3', '0,4', '0,5', '1,3', '1,4', '1,5']],
    ['easy', [4, 8], ['3,7', '3,8', '4,7', '4,8', '5,7', '5,8']],
    ['hard', [0, 0], ['0,0']],
    ['hard', [4, 4], ['4,4']],
  ];
  await withMine(async (p) => {
    for (const [diff, [r, c], safe] of cases) {
      // Whatever the source gives, planting ends and the mines keep out of the zone; with a
      // source stuck at 0 they fill the first free cells, right up to the zone's edge.
      for (const source of ['0', '0.9999999', 'seeded']) {
        const name = `${diff} ${r},${c} ${source}`;
        if (source !== 'seeded') await p.scope(`window.__seeded = window.__seeded || Math.random; Math.random = () => ${source}`);
        else await p.scope('if (window.__seeded) Math.random = window.__seeded');
        for (let round = 0; round < (source === 'seeded' ? 20 : 1); round++) {
          await ready(p, diff);
          await p.scope(`minePlant(${r}, ${c})`);
          const s = await state(p);
          assert.equal(s.planted, s.mines, name);
          const mined = await cellsWhere(p, '(x) => x.mine');
          assert.deepEqual(mined.filter((k) => safe.includes(k)), [], name);
          if (source === '0') {
            const free = [];
            for (let y = 0; y < 9; y++) for (let x = 0; x < 9; x++) if (!safe.includes(`${y},${x}`)) free.push(`${y},${x}`);
            assert.deepEqual(mined, free.slice(0, s.mines), name);
          }
        }
      }
    }
  });
});

test('the first dig opens its zone on normal; on hard it may show a number and open only itself', async () => {
  await withMine(async (p) => {
    await readyStuck(p, 'hard');
    await p.dig(0, 0);
    let s = await state(p);
    assert.deepEqual([s.runState, s.open, s.score, s.msg], ['running', 1, 10, '第 1 关 · 已挖开 1 / 65 格 · 右键插旗']);
    assert.equal(await p.scope('M.grid[0][0].n'), 3);

    await ready(p, 'normal');
    await p.dig(0, 0);
    assert.equal(await p.scope('M.grid[0][0].n'), 0);
    const opened = await cellsWhere(p, '(x) => x.open');
    for (const k of ['0,0', '0,1', '1,0', '1,1']) assert.ok(opened.includes(k), k);
    s = await state(p);
    assert.deepEqual([s.open, s.score], [opened.length, opened.length * 10]);
  });
});

test('flags: set before the first dig they may cover mines; they stop the flood and block the dig', async () => {
  await withMine(async (p) => {
    // Stuck at 0 and dug at 8,8: the mines are row 0 and 1,0 to 1,3.
    await readyStuck(p);
    await p.flag(0, 2);
    let s = await state(p);
    assert.deepEqual([s.runState, s.flags, s.started, s.msg], ['running', 1, false, '旗子 1 / 13 · 左键挖开']);
    assert.deepEqual(await p.scope("[diffRow.style.display, msgEl.style.display]"), ['none', 'block']);
    // A wall of flags across row 4.
    for (let c = 0; c < 9; c++) await p.flag(4, c);
    await p.dig(8, 8);
    s = await state(p);
    assert.equal(await p.scope('M.grid[0][2].mine && M.grid[0][2].flag'), true, 'a mine under the flag');
    const opened = await cellsWhere(p, '(x) => x.open');
    const below = [];
    for (let r = 5; r < 9; r++) for (let c = 0; c < 9; c++) below.push(`${r},${c}`);
    assert.deepEqual(opened, below, 'the flood stops at the flags');
    assert.deepEqual([s.open, s.score, s.flags, s.runState], [36, 360, 10, 'running']);
    assert.equal(s.msg, '第 1 关 · 已挖开 36 / 68 格 · 右键插旗');
    // Digging a flagged cell, mine or not, does nothing; a second right click takes the flag off.
    await p.dig(0, 2);
    await p.dig(4, 4);
    assert.deepEqual([(await state(p)).runState, (await state(p)).open], ['running', 36]);
    await p.flag(4, 4);
    assert.deepEqual(await p.scope('[M.flags, M.grid[4][4].flag]'), [9, false]);
    // A right click on an open cell changes nothing.
    await p.flag(8, 8);
    assert.deepEqual(await p.scope('[M.flags, M.grid[8][8].flag]'), [9, false]);
  });
});

test('a loss opens every mine, flagged or not, keeps wrong flags and saves the score', async () => {
  await withMine(async (p) => {
    await readyStuck(p);
    await p.flag(0, 2);
    for (let c = 0; c < 9; c++) await p.flag(4, c);
    await p.dig(8, 8);
    await p.dig(0, 0);
    const s = await state(p);
    assert.deepEqual([s.over, s.runState, s.open, s.score, s.msg], [true, 'over', 36, 360, '踩到雷啦💥 已挖开 36 格']);
    assert.deepEqual(await cellsWhere(p, '(x) => x.mine && !x.open'), []);
    assert.deepEqual(await cellsWhere(p, '(x) => x.flag && !x.mine'), ['4,0', '4,1', '4,2', '4,3', '4,4', '4,5', '4,6', '4,7', '4,8']);
    assert.equal(await p.scope("localStorage.getItem('zuvo_best_mine_normal')"), '360');

    // A finished board ignores both buttons altogether.
    const before = await p.scope(`JSON.stringify([M.grid, M.flags, stateEl.textContent, mainBtn.textContent, msgEl.textContent, cv.toDataURL()])`);
    await p.dig(5, 0);
    await p.dig(3, 3);
    await p.flag(3, 3);
    assert.equal(await p.scope(`JSON.stringify([M.grid, M.flags, stateEl.textContent, mainBtn.textContent, msgEl.textContent, cv.toDataURL()])`), before);
  });
});

test('levels: a clear goes up one; Space and R keep the level, the main button and a language switch go back to 1', async () => {
  await withMine(async (p) => {
    // Stuck at 0 and dug in the far corner, one dig clears the board.
    await readyStuck(p);
    await p.dig(8, 8);
    let s = await state(p);
    assert.deepEqual([s.over, s.runState, s.open, s.score, s.level], [true, 'over', 68, 680, 2]);
    assert.equal(s.msg, '第 1 关清盘！下一关雷更多 🎉');
    assert.equal(await p.scope("localStorage.getItem('zuvo_best_mine_normal')"), '680');
    await p.page.keyboard.press('Space');
    s = await state(p);
    assert.deepEqual([s.runState, s.level, s.rows, s.mines, s.score, s.started], ['running', 2, 9, 14, 0, false]);
    assert.equal(s.msg, '左键挖开（首点安全）· 右键插旗');
    await p.dig(8, 8);
    await p.page.keyboard.press('r');
    s = await state(p);
    assert.deepEqual([s.runState, s.level, s.open], ['running', 3, 0]);
    assert.equal(s.msg, '第 3 关 · 已挖开 0 / 100 格 · 右键插旗');
    // A loss at level 3: R and Space deal level 3 again.
    await p.dig(10, 10);
    await p.dig(0, 0);
    assert.deepEqual([(await state(p)).runState, (await state(p)).level], ['over', 3]);
    await p.page.keyboard.press('r');
    assert.deepEqual([(await state(p)).level, (await state(p)).rows], [3, 11]);
    await p.dig(10, 10);
    await p.dig(0, 0);
    await p.page.keyboard.press('Space');
    assert.deepEqual([(await state(p)).runState, (await state(p)).level], ['running', 3]);
    // Clear level 3 (the flood leaves 1,10 closed), then the main button: ready at level 1.
    await p.dig(10, 10);
    assert.equal((await state(p)).runState, 'running');
    await p.dig(1, 10);
    assert.deepEqual([(await state(p)).runState, (await state(p)).level], ['over', 4]);
    await p.page.click('#mainBtn');
    s = await state(p);
    assert.deepEqual([s.runState, s.level, s.rows, s.mines], ['ready', 1, 9, 13]);
    // A language switch in over deals level 1 as well.
    await p.page.keyboard.press('Space');
    await p.dig(8, 8);
    assert.equal((await state(p)).level, 2);
    await p.page.click('#langBtn');
    s = await state(p);
    assert.deepEqual([s.runState, s.level, s.rows], ['ready', 1, 9]);
  });
});

test('flags may outnumber mines; from level 2 a flag shows the progress text', async () => {
  await withMine(async (p) => {
    await ready(p);
    for (let i = 0; i < 14; i++) await p.flag(Math.floor(i / 9), i % 9);
    assert.deepEqual([(await state(p)).flags, (await state(p)).msg], [14, '旗子 14 / 13 · 左键挖开']);
    await p.scope('M.level = 2; restartCurrent()');
    await p.flag(3, 3);
    assert.equal((await state(p)).msg, '第 2 关 · 已挖开 0 / 67 格 · 右键插旗');
  });
});

test('the context menu is kept away in every state while this game is current, paused included', async () => {
  await withMine(async (p) => {
    await p.scope(`window.__menus = [];
      document.addEventListener('contextmenu', (e) => window.__menus.push([runState, game, e.defaultPrevented]))`);
    const menu = async () => {
      const q = { x: p.box.x + 20, y: p.box.y + 20 };
      await p.page.mouse.click(q.x, q.y, { button: 'right' });
    };
    await menu();
    await p.page.keyboard.press('Space');
    const flagsPaused = await p.scope('M.flags');
    await menu();
    await p.dig(5, 5);
    assert.deepEqual(await p.scope('[M.flags, M.openCount, runState]'), [flagsPaused, 0, 'paused'], 'paused: both buttons do nothing');
    await p.scope("switchGame('snake')");
    await menu();
    assert.deepEqual(await p.page.evaluate(() => window.__menus), [
      ['running', 'mine', true], ['paused', 'mine', true], ['ready', 'snake', false]]);
  });
});

test('the flood keeps its own stack: a board far larger than any level opens in one dig', async () => {
  await withMine(async (p) => {
    const opened = await p.scope(`(() => {
      const n = 400;
      M.rows = n; M.cols = n; M.grid = [];
      for (let r = 0; r < n; r++) M.grid.push(Array.from({ length: n }, () => ({ mine: false, open: false, flag: false, n: 0 })));
      M.openCount = 0;
      mineOpen(n - 1, n - 1);
      return M.openCount;
    })()`);
    assert.equal(opened, 400 * 400);
  });
});

test('drawing sizes follow the cell side at 9, 11 and 12 cells', async () => {
  const cases = [
    // [level, number font, mine font, flag font]
    [1, 'bold 19px sans-serif', '20px sans-serif', '19px sans-serif'],
    [3, 'bold 15px sans-serif', '16px sans-serif', '15px sans-serif'],
    [5, 'bold 14px sans-serif', '15px sans-serif', '14px sans-serif'],
  ];
  await withMine(async (p) => {
    for (const [level, num, mine, flag] of cases) {
      const fonts = await p.scope(`(() => {
        M.level = ${level}; mineReset();
        M.grid[0][0].open = true; M.grid[0][0].n = 1;
        M.grid[0][1].open = true; M.grid[0][1].mine = true;
        M.grid[0][2].flag = true;
        const seen = [];
        const real = Object.getOwnPropertyDescriptor(CanvasRenderingContext2D.prototype, 'font');
        Object.defineProperty(ctx, 'font', { configurable: true, set(v) { seen.push(v); real.set.call(this, v); }, get() { return real.get.call(this); } });
        drawMine();
        delete ctx.font;
        return seen;
      })()`);
      assert.deepEqual(fonts, [num, mine, flag], `level ${level}`);
    }
    // A closed cell in the light palette.
    await p.scope('M.level = 1; mineReset(); M.grid[4][4].open = true; M.grid[4][4].n = 8; drawMine()');
    const closedLight = await p.scope(`Array.from(ctx.getImageData(100, 100, 1, 1).data.slice(0, 3)).join()`);
    assert.equal(closedLight, '217,226,201');
  });
});
