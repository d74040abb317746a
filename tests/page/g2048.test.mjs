// 2048 on the assembled page: merges, new tiles per difficulty, the end and the win texts,
// the slide animation under a controlled clock, pause, game switch, keys and swipes.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser } from './harness.mjs';
import { countFrames, keyEvent, pixelSource, withGame } from './game-page.mjs';

after(closeBrowser);

const with2048 = (fn, opts) => withGame('g2048', 2048, fn, opts);

// A run on a board of the test's choice; the random source stays the seeded one unless set.
async function runOn(p, board, diff = 'normal') {
  await p.scope(`setDiff('g2048', '${diff}'); refreshForGame(); startGame();
    GM.board = ${JSON.stringify(board)}; score = 0; setHud(); draw2048()`);
}

const state = (p) => p.scope('JSON.parse(JSON.stringify({ board: GM.board, score, over: GM.over, won, ' +
  'anim: GM.anim, animRaf: GM.animRaf, movesCnt: GM.movesCnt, runState, msg: msgEl.textContent }))');

const press = (p, key) => keyEvent(p, 'keydown', { key });

const tiles = (board) => board.flat().filter((v) => v !== 0).length;
const E = [0, 0, 0, 0];

// The canvas pixel at (x, y) as #rrggbb.
const pixel = (p, x, y) => p.scope(`${pixelSource}(${x}, ${y})`);

test('tiles slide to the leading edge and each merges at most once per move', async () => {
  const cases = [
    // [direction, board before, board after without the new tile, points]
    ['left', [[2, 2, 2, 2], E, E, E], [[4, 4, 0, 0], E, E, E], 8],
    ['left', [[2, 2, 4, 4], E, E, E], [[4, 8, 0, 0], E, E, E], 12],
    ['left', [[4, 2, 2, 0], E, E, E], [[4, 4, 0, 0], E, E, E], 4],
    ['left', [[2, 2, 2, 0], E, E, E], [[4, 2, 0, 0], E, E, E], 4],
    ['right', [[2, 2, 2, 0], E, E, E], [[0, 0, 2, 4], E, E, E], 4],
    ['left', [[2, 0, 0, 2], E, E, E], [[4, 0, 0, 0], E, E, E], 4],
    ['up', [[2, 0, 0, 0], [2, 0, 0, 0], [2, 0, 0, 0], E], [[4, 0, 0, 0], [2, 0, 0, 0], E, E], 4],
    ['down', [[8, 0, 0, 0], E, [8, 0, 0, 0], [16, 0, 0, 0]], [E, E, [16, 0, 0, 0], [16, 0, 0, 0]], 16],
    ['right', [E, [0, 4, 0, 0], E, [2, 0, 2, 8]], [E, [0, 0, 0, 4], E, [0, 0, 4, 8]], 4],
  ];
  await with2048(async (p) => {
    for (const [dir, before, want, points] of cases) {
      const name = `${dir} on ${JSON.stringify(before)}`;
      await runOn(p, before);
      await p.scope(`move('${dir}')`);
      const s = await state(p);
      // The new tile lands on a cell the move left empty; apart from it the board is as wanted.
      const { r, c } = s.anim.spawn;
      assert.equal(want[r][c], 0, name);
      assert.ok([2, 4].includes(s.board[r][c]), name);
      const got = s.board.map((row) => row.slice());
      got[r][c] = 0;
      assert.deepEqual(got, want, name);
      assert.equal(s.score, points, name);
      assert.equal(s.anim.movers.length, tiles(before), `${name}: every tile is a mover`);
    }
  });
});

test('a move that changes nothing adds no tile, no count, no message and no animation', async () => {
  await with2048(async (p) => {
    await runOn(p, [[2, 4, 8, 16], [4, 0, 0, 0], E, E], 'hard');
    await p.scope("GM.movesCnt = 7; score = 30; msgEl.textContent = 'before'");
    for (const dir of ['left', 'up']) {
      await p.scope(`move('${dir}')`);
      const s = await state(p);
      assert.deepEqual(s.board, [[2, 4, 8, 16], [4, 0, 0, 0], E, E], dir);
      assert.deepEqual([s.score, s.movesCnt, s.msg, s.anim, s.animRaf], [30, 7, 'before', null, 0], dir);
    }
  });
});

test('new tiles: easy never a 4, hard starts with a 4 and adds a second tile every 8th move', async () => {
  await with2048(async (p) => {
    // A random source stuck at 0 asks for a 4 wherever the chance is above 0.
    await p.scope('Math.random = () => 0');
    await p.scope("setDiff('g2048', 'easy'); refreshForGame()");
    assert.deepEqual((await state(p)).board, [[2, 2, 0, 0], E, E, E]);
    await p.scope("GM.board = [[2, 2, 2, 2], [2, 2, 2, 2], [2, 2, 2, 2], [2, 2, 2, 0]]; move('right')");
    assert.equal((await state(p)).board.flat().filter((v) => v === 4).length, 7, 'merges only');
    await p.scope("setDiff('g2048', 'normal'); refreshForGame()");
    assert.deepEqual((await state(p)).board, [[4, 4, 0, 0], E, E, E]);

    // Hard: two start tiles of 2 (the draw is above 0.35); the first in row-major order turns 4.
    await p.scope('Math.random = () => 0.5');
    await p.scope("setDiff('g2048', 'hard'); refreshForGame()");
    assert.deepEqual((await state(p)).board, [E, [0, 0, 0, 4], [2, 0, 0, 0], E]);
    // Both start tiles 4 already: none changes.
    await p.scope('Math.random = () => 0');
    await p.scope('refreshForGame()');
    assert.deepEqual((await state(p)).board, [[4, 4, 0, 0], E, E, E]);

    // On boards that cannot merge: one new tile per move, two on the 8th, 16th, ...
    await p.scope('Math.random = () => 0.5');
    const exact = [];
    for (const cnt of [6, 7, 15]) {
      await runOn(p, [[0, 0, 0, 2], [0, 0, 0, 4], [0, 0, 0, 8], E], 'hard');
      await p.scope(`GM.movesCnt = ${cnt}; move('left')`);
      const s = await state(p);
      exact.push([s.movesCnt, tiles(s.board)]);
    }
    assert.deepEqual(exact, [[7, 4], [8, 5], [16, 5]]);

    // The 8th move on a board it leaves with one empty cell: the first tile fills it, the
    // second finds no room.
    await runOn(p, [[2, 2, 8, 16], [32, 64, 128, 256], [512, 1024, 2, 4], [8, 16, 32, 64]], 'hard');
    await p.scope("GM.movesCnt = 7; move('left')");
    const s = await state(p);
    assert.deepEqual(s.board, [[4, 8, 16, 2], [32, 64, 128, 256], [512, 1024, 2, 4], [8, 16, 32, 64]]);
    assert.equal(s.movesCnt, 8);
  });
});

test('the game ends only when no cell is empty and no two neighbours are equal', async () => {
  const full = [[2, 4, 2, 4], [4, 2, 4, 2], [2, 4, 2, 4], [4, 2, 4, 2]];
  const change = (r, c, v) => full.map((row, i) => row.map((x, j) => (i === r && j === c ? v : x)));
  const cases = [
    ['full, no pair', full, true],
    ['a pair in the last row', change(3, 3, 4), false],
    ['a pair in the last column', [[2, 4, 2, 4], [4, 2, 4, 2], [2, 4, 2, 8], [4, 2, 4, 8]], false],
    ['a pair in the first row', change(0, 1, 2), false],
    ['one empty cell', change(0, 0, 0), false],
  ];
  await with2048(async (p) => {
    for (const [name, board, over] of cases) {
      assert.equal(await p.scope(`GM.board = ${JSON.stringify(board)}; isOver()`), over, name);
    }
  });
});

test('the win text on the move that makes 2048, keep-going after it, the done note at the end', async () => {
  await with2048(async (p) => {
    await p.scope('Math.random = () => 0.99');
    await runOn(p, [[0, 2, 0, 0], E, E, E]);
    await p.scope("move('right')");
    assert.equal((await state(p)).msg, '方向键/WASD 移动合并');
    await p.scope("stop2048Anim(); GM.board = [[1024, 1024, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]]; move('left')");
    let s = await state(p);
    assert.deepEqual([s.won, s.msg, s.runState], [true, '🎉 合出 2048 啦！继续冲更高分', 'running']);
    await p.scope("stop2048Anim(); move('right')");
    assert.equal((await state(p)).msg, '已达成 2048，继续冲高分！');

    // A last move that leaves no move: the final text with the note, the best stored.
    await p.scope(`stop2048Anim(); GM.board = [[2048, 8, 16, 0], [32, 64, 128, 256], [4, 8, 16, 32], [64, 128, 256, 512]];
      score = 3000; move('right')`);
    s = await state(p);
    assert.deepEqual([s.over, s.runState], [true, 'over']);
    assert.equal(s.msg, `无路可走啦！最终 ${s.score} 分（已达成 2048）`);
    assert.equal(await p.scope("localStorage.getItem('zuvo_best_g2048_normal')"), String(s.score));
    // Over: keys and swipes alike are refused.
    await p.scope("stop2048Anim(); move('left'); GAMES.g2048.swipe(0, 40)");
    assert.deepEqual((await state(p)).board, s.board);

    // The move that makes 2048 and leaves no move shows only the final text, in English with
    // its leading blank before the note.
    await p.scope("applyLang('en')");
    await runOn(p, [[1024, 1024, 8, 16], [32, 64, 128, 256], [4, 8, 16, 32], [64, 128, 256, 512]]);
    await p.scope("move('left')");
    s = await state(p);
    assert.deepEqual([s.won, s.runState, s.board[0]], [true, 'over', [2048, 8, 16, 2]]);
    assert.equal(s.msg, 'No moves left! Final score 2048 (2048 reached)');
    // Without a 2048 the final text has no note.
    await runOn(p, [[2, 2, 8, 16], [32, 64, 128, 256], [4, 8, 16, 32], [64, 128, 256, 512]]);
    await p.scope("move('left')");
    assert.equal((await state(p)).msg, 'No moves left! Final score 4');
  });
});

test('the slide animation: input within 210 ms is dropped, then the next move is taken', async () => {
  await with2048(async (p) => {
    await p.scope('Math.random = () => 0.99');
    await runOn(p, [[0, 0, 0, 2], E, E, E]);
    const requests = await countFrames(p);
    assert.equal(await press(p, 'ArrowLeft'), true);
    const moved = (await state(p)).board;
    assert.deepEqual([moved[0], moved[3]], [[2, 0, 0, 0], [0, 0, 0, 2]]);
    await p.page.clock.runFor(100);
    assert.equal(await press(p, 'ArrowDown'), true, 'the key is taken though the move is dropped');
    await p.scope('GAMES.g2048.swipe(40, 0)');
    let s = await state(p);
    assert.deepEqual(s.board, moved);
    assert.notEqual(s.anim, null);
    // Frames come every 16 ms: the one at 224 ms is the first past the 210 ms.
    await p.page.clock.runFor(124);
    s = await state(p);
    assert.deepEqual([s.anim, s.animRaf, s.board], [null, 0, moved], 'nothing was queued');
    const frames = await requests.count();
    assert.ok(frames >= 5 && frames <= 16, `${frames} frames for one animation`);
    // Idle: no frame is asked for.
    await p.page.clock.runFor(2000);
    assert.equal(await requests.count(), frames);
    await press(p, 'ArrowDown');
    assert.notEqual((await state(p)).anim, null);
  });
});

test('the slide draws each mover between its cells; a frame stamped before the move shows the start', async () => {
  await with2048(async (p) => {
    await p.scope('Math.random = () => 0.99');
    await runOn(p, [[0, 0, 0, 8], E, E, E]);
    await p.scope("move('left')");
    const t0 = await p.scope('GM.anim.t0');
    const at = (col) => pixel(p, 26 + 80 * col + 15, 26 + 15);
    // The frame's stamp can be earlier than the move's own clock read.
    await p.scope(`step2048Anim(${t0} - 40)`);
    assert.deepEqual([await at(3), await at(0)], ['#f2b179', '#cdc1b4'], 'at its start, not behind it');
    await p.scope(`step2048Anim(${t0} + 95)`);
    assert.deepEqual([await at(3), await at(0)], ['#cdc1b4', '#f2b179'], 'pop phase: at its end');
    await p.scope(`step2048Anim(${t0} + 210)`);
    assert.deepEqual(await p.scope('[GM.anim, GM.animRaf]'), [null, 0]);
    assert.equal(await at(0), '#f2b179');
  });
});

test('a pause during the slide shows the final board under the card; the next move after resume is taken', async () => {
  await with2048(async (p) => {
    await p.scope('Math.random = () => 0.99');
    await runOn(p, [[0, 0, 0, 2], E, E, [4, 0, 0, 0]]);
    await press(p, 'ArrowLeft');
    await p.page.clock.runFor(40);
    await p.page.keyboard.press('Space');
    let s = await state(p);
    assert.deepEqual([s.runState, s.anim, s.animRaf], ['paused', null, 0]);
    const shown = await p.scope('cv.toDataURL()');
    const want = await p.scope('draw2048(); drawPauseOverlay(); cv.toDataURL()');
    assert.equal(shown, want);
    await p.page.clock.runFor(500);
    assert.equal(await p.scope('cv.toDataURL()'), want, 'no frame of the slide lands later');
    // Paused: moves are refused.
    await p.scope("move('right')");
    assert.deepEqual((await state(p)).board, s.board);
    await p.page.keyboard.press('Space');
    await press(p, 'ArrowRight');
    s = await state(p);
    assert.notEqual(s.anim, null);
    assert.equal(s.board[0][3], 2);
  });
});

test('a switch to another game within the slide leaves its board alone', async () => {
  await with2048(async (p) => {
    await runOn(p, [[0, 0, 0, 2], E, E, E]);
    await press(p, 'ArrowLeft');
    await p.scope("switchGame('snake')");
    const snake = await p.scope('cv.toDataURL()');
    await p.page.clock.runFor(300);
    assert.equal(await p.scope('cv.toDataURL()'), snake);
    assert.deepEqual(await p.scope('[game, GM.anim]'), ['snake', null]);
  });
});

test('a swipe: 24 px on one axis, the larger axis decides, a tie goes vertical; one finger only', async () => {
  const cases = [
    // [dx, dy, direction or null]
    [23, 23, null], [-23, 20, null], [24, 0, 'right'], [-24, 5, 'left'], [0, 24, 'down'],
    [10, -30, 'up'], [30, 30, 'down'], [-30, -30, 'up'], [-41, 40, 'left'],
  ];
  await with2048(async (p) => {
    const { page, context, scope } = p;
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 2 });
    const box = await page.locator('#cv').boundingBox();
    const at = { x: Math.round(box.x + 100), y: Math.round(box.y + 100) };
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    // Chromium may hand a touch end to the page after the call that sent it has returned,
    // so each swipe waits until the page has had its end (the shell's listener runs first).
    await scope(`window.__moves = []; move = (d) => { window.__moves.push(d); };
      window.__ends = 0; cv.addEventListener('touchend', () => { window.__ends++; })`);
    const swipe = async (dx, dy) => {
      const ends = await page.evaluate(() => window.__ends);
      await touch('touchStart', [at]);
      await touch('touchMove', [{ x: at.x + dx, y: at.y + dy }]);
      await touch('touchEnd', []);
      while (await page.evaluate(() => window.__ends) <= ends) await new Promise((r) => setTimeout(r, 5));
      return page.evaluate(() => window.__moves.splice(0));
    };
    for (const [dx, dy, want] of cases) {
      assert.deepEqual(await swipe(dx, dy), want ? [want] : [], `${dx}, ${dy}`);
    }
    // Two fingers: the second one's start drops the swipe, so lifting either is none.
    const twoFingers = await scope(`(() => {
      const finger = (id, x, y) => new Touch({ identifier: id, target: cv, clientX: x, clientY: y });
      const a = finger(1, ${at.x}, ${at.y});
      const b = finger(2, ${at.x + 60}, ${at.y});
      const send = (type, touches, changed) => cv.dispatchEvent(new TouchEvent(type, { touches, changedTouches: changed, bubbles: true }));
      send('touchstart', [a], [a]);
      send('touchstart', [a, b], [b]);
      send('touchend', [a], [finger(2, ${at.x + 60}, ${at.y + 40})]);
      send('touchend', [], [finger(1, ${at.x + 60}, ${at.y})]);
      return [touchStart, window.__moves.splice(0)];
    })()`);
    assert.deepEqual(twoFingers, [null, []]);
    // Paused: a swipe does nothing.
    await scope('startGame(); pauseGame()');
    assert.deepEqual(await swipe(40, 0), []);
  });
});

test('a swipe plays the ready board, scores, and ends it like a run; Start then deals afresh', async () => {
  await with2048(async (p) => {
    await p.scope('Math.random = () => 0.99');
    await p.scope(`GM.board = [[2, 2, 8, 16], [32, 64, 128, 256], [4, 8, 16, 32], [64, 128, 256, 512]]; draw2048()`);
    await p.scope("localStorage.setItem('zuvo_best_g2048_normal', '2')");
    assert.equal(await p.scope('runState'), 'ready');
    await p.scope('GAMES.g2048.swipe(-40, 3)');
    const s = await state(p);
    assert.deepEqual([s.runState, s.over, s.score, s.board[0]], ['over', true, 4, [4, 8, 16, 2]]);
    assert.notEqual(s.anim, null);
    assert.deepEqual(await p.scope(`[msgEl.style.display, diffRow.style.display, stateEl.textContent, mainBtn.textContent,
      scoreEl.textContent, bestEl.textContent, localStorage.getItem('zuvo_best_g2048_normal')]`),
    ['block', 'none', '结束', '再来一局', '4', '4', '4']);
    assert.equal(s.msg, '无路可走啦！最终 4 分');
    // The end move is still animated, then no frame is left.
    await p.page.clock.runFor(300);
    assert.deepEqual(await p.scope('[GM.anim, GM.animRaf]'), [null, 0]);

    await p.scope('refreshForGame()');
    await p.scope('GM.board = [[2, 2, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]]');
    await p.scope('GAMES.g2048.swipe(30, 0)');
    assert.deepEqual(await p.scope('[runState, score, scoreEl.textContent]'), ['ready', 4, '4']);
    await p.page.clock.runFor(300);
    await p.page.click('#mainBtn');
    const started = await state(p);
    assert.deepEqual([started.runState, started.score, tiles(started.board)], ['running', 0, 2]);
  });
});

test('keys: arrows and WASD move and keep their default away; nothing moves outside a run', async () => {
  await with2048(async (p) => {
    await p.scope("window.__moves = []; move = (d) => { window.__moves.push(d); }");
    assert.equal(await press(p, 'ArrowLeft'), false, 'ready: not routed');
    await p.page.keyboard.press('Space');
    const keys = [['ArrowUp', 'up'], ['w', 'up'], ['S', 'down'], ['ArrowDown', 'down'],
      ['a', 'left'], ['ArrowLeft', 'left'], ['D', 'right'], ['ArrowRight', 'right']];
    for (const [k] of keys) assert.equal(await press(p, k), true, k);
    assert.deepEqual(await p.page.evaluate(() => window.__moves.splice(0)), keys.map(([, d]) => d));
    for (const k of ['x', 'Enter', '2']) assert.equal(await press(p, k), false, k);
    assert.deepEqual(await p.page.evaluate(() => window.__moves.splice(0)), []);
  });
});

test('restart from a scored board bumps the score down to 0 and saves no best', async () => {
  await with2048(async (p) => {
    await runOn(p, [[2, 0, 0, 0], E, E, E]);
    await p.scope("score = 1200; setHud(); scoreEl.classList.remove('bump')");
    await p.page.keyboard.press('r');
    assert.deepEqual(await p.scope(`[scoreEl.textContent, scoreEl.classList.contains('bump'), runState,
      localStorage.getItem('zuvo_best_g2048_normal')]`), ['0', true, 'running', null]);
    // Start and ready write 0 before the HUD, so they never bump.
    for (const step of ['refreshForGame()', 'startGame()']) {
      await p.scope(`score = 8; setHud(); scoreEl.classList.remove('bump'); ${step}`);
      assert.deepEqual(await p.scope("[scoreEl.textContent, scoreEl.classList.contains('bump')]"), ['0', false], step);
    }
  });
});

test('tiles above 2048 take its colours; four-digit values the smallest font', async () => {
  await with2048(async (p) => {
    await runOn(p, [[4096, 1024, 128, 8], E, E, E]);
    assert.deepEqual([await pixel(p, 26 + 10, 26 + 10), await pixel(p, 106 + 10, 26 + 10), await pixel(p, 186 + 10, 26 + 10)],
      ['#edc22e', '#edc53f', '#edcf72']);
    const fonts = await p.scope(`(() => {
      const seen = [];
      const real = Object.getOwnPropertyDescriptor(CanvasRenderingContext2D.prototype, 'font');
      Object.defineProperty(ctx, 'font', { configurable: true, set(v) { seen.push(v); real.set.call(this, v); }, get() { return real.get.call(this); } });
      draw2048();
      delete ctx.font;
      return seen;
    })()`);
    assert.deepEqual(fonts, ['bold 20px sans-serif', 'bold 20px sans-serif', 'bold 26px sans-serif', 'bold 32px sans-serif']);
  });
});
