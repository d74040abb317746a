// Snake's rules on the assembled page: steps, turning, the three deaths, the speed-up, rocks
// on hard, the full board, and the frame loop under a controlled clock.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { withPage, closeBrowser } from './harness.mjs';

after(closeBrowser);

// A paused controlled clock: frames and timers fire only through page.clock.runFor.
const OPTS = { clock: true, seed: 20270101, storage: { zuvo_first_tip: '1' } };

async function withSnake(fn, opts = {}) {
  await withPage({ ...OPTS, scopeOf: 'snake', ...opts }, async (p) => {
    await p.page.clock.pauseAt(new Date('2027-01-01T08:01:00Z'));
    assert.equal(await p.scope('game'), 'snake');
    await fn(p);
  });
}

// Sets the difficulty from the ready board and starts a run through the Space key, then
// holds the loop so that the test drives steps itself.
async function startRun(p, diff = 'normal', { hold = true } = {}) {
  await p.scope(`setDiff('snake', '${diff}'); refreshForGame()`);
  await p.page.keyboard.press('Space');
  assert.equal(await p.scope('runState'), 'running');
  if (hold) await p.scope('cancelFrame()');
}

const state = (p) => p.scope('JSON.parse(JSON.stringify({ snake: S.snake, dir: S.dir, next: S.next, ' +
  'food: S.food, rocks: S.obstacles, speed: S.speed, acc: S.acc, score, runState }))');

// Dispatches a key on the document as the user's key press would, and tells whether its
// default action was prevented.
const press = (p, key) => p.scope(`(() => {
  const e = new KeyboardEvent('keydown', { key: ${JSON.stringify(key)}, bubbles: true, cancelable: true });
  document.dispatchEvent(e);
  return e.defaultPrevented;
})()`);

test('a run starts on the middle row moving right and steps one cell at a time', async () => {
  await withSnake(async (p) => {
    await startRun(p);
    let s = await state(p);
    assert.deepEqual(s.snake, [{ x: 10, y: 10 }, { x: 9, y: 10 }, { x: 8, y: 10 }]);
    assert.deepEqual(s.dir, { x: 1, y: 0 });
    assert.equal(s.speed, 140);
    assert.equal(await p.scope('msgEl.textContent'), 'WASD/方向键 转向，空格暂停');

    await p.scope('S.food = { x: 0, y: 0 }; snakeStep()');
    s = await state(p);
    assert.deepEqual(s.snake, [{ x: 11, y: 10 }, { x: 10, y: 10 }, { x: 9, y: 10 }]);

    // However the frames fall, one step per interval: one long frame runs every step due.
    await p.scope('cancelFrame(); snakeLoop(lastT + 5 * 140 + 30); cancelFrame()');
    s = await state(p);
    assert.deepEqual(s.snake[0], { x: 16, y: 10 });
    assert.equal(s.snake.length, 3);
    assert.equal(s.acc, 30);
    await p.scope('snakeLoop(lastT + 109); cancelFrame()');
    assert.deepEqual((await state(p)).snake[0], { x: 16, y: 10 });
    await p.scope('snakeLoop(lastT + 1); cancelFrame()');
    assert.deepEqual((await state(p)).snake[0], { x: 17, y: 10 });
  });
});

test('turns are tested against the last step, so the snake never reverses', async () => {
  const cases = [
    // [keys pressed between two steps while moving right, direction of the next step]
    [['ArrowLeft'], { x: 1, y: 0 }],
    [['ArrowUp', 'ArrowLeft'], { x: 0, y: -1 }],
    [['ArrowUp', 'ArrowDown'], { x: 0, y: 1 }],
    [['s'], { x: 0, y: 1 }],
    [['W'], { x: 0, y: -1 }],
    [['d', 'a'], { x: 1, y: 0 }],
  ];
  await withSnake(async (p) => {
    for (const [keys, want] of cases) {
      await startRun(p);
      for (const k of keys) await press(p, k);
      await p.scope('S.food = { x: 0, y: 0 }; snakeStep()');
      const s = await state(p);
      assert.deepEqual(s.dir, want, keys.join(' then '));
      assert.deepEqual(s.snake[0], { x: 10 + want.x, y: 10 + want.y }, keys.join(' then '));
    }
    // Moving up now: Down is refused, Left taken; the key choice stays for later steps.
    await startRun(p);
    await press(p, 'ArrowUp');
    await p.scope('snakeStep()');
    await press(p, 'ArrowDown');
    assert.deepEqual((await state(p)).next, { x: 0, y: -1 });
    await press(p, 'a');
    await p.scope('snakeStep(); snakeStep()');
    assert.deepEqual((await state(p)).snake[0], { x: 8, y: 9 });
  });
});

test('the game keys keep their default action away; other keys are left alone', async () => {
  await withSnake(async (p) => {
    await startRun(p);
    for (const k of ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'w', 'A', 's', 'D']) {
      assert.equal(await press(p, k), true, k);
    }
    for (const k of ['x', 'Enter', '1']) assert.equal(await press(p, k), false, k);
  });
});

test('keys outside a running run change nothing and start nothing', async () => {
  await withSnake(async (p) => {
    await p.scope('refreshForGame()');
    await press(p, 'ArrowDown');
    assert.deepEqual(await p.scope('[runState, S.next]'), ['ready', null]);

    await startRun(p);
    await p.page.keyboard.press('Space');
    assert.equal(await p.scope('runState'), 'paused');
    await press(p, 'ArrowDown');
    assert.equal(await p.scope('S.next'), null);
    await p.page.keyboard.press('Space');
    await p.scope('cancelFrame(); S.snake[0] = { x: 19, y: 10 }; snakeStep()');
    assert.equal(await p.scope('runState'), 'over');
    await press(p, 'ArrowDown');
    assert.deepEqual(await p.scope('[runState, S.next]'), ['over', null]);
  });
});

test('a wall, a rock or the own body ends the run and leaves the board as before', async () => {
  const cases = [
    {
      name: 'wall after three foods',
      setup: `S.snake = [{ x: 16, y: 10 }, { x: 15, y: 10 }, { x: 14, y: 10 }];
        for (let i = 0; i < 3; i++) { S.food = { x: S.snake[0].x + 1, y: 10 }; snakeStep(); }
        S.food = { x: 0, y: 0 };`,
      msg: '撞墙啦！这局 30 分', score: 30,
    },
    {
      name: 'wall going up',
      setup: `S.snake = [{ x: 4, y: 0 }, { x: 4, y: 1 }, { x: 4, y: 2 }]; S.dir = { x: 0, y: -1 };`,
      msg: '撞墙啦！这局 0 分', score: 0,
    },
    {
      name: 'rock',
      setup: `S.obstacles = [{ x: 11, y: 10 }]; score = 20;`,
      msg: '撞到石头啦！这局 20 分', score: 20,
    },
    {
      // The tail's last cell counts although the tail would move away in the same step.
      name: 'own tail',
      setup: `S.snake = [{ x: 5, y: 5 }, { x: 6, y: 5 }, { x: 6, y: 6 }, { x: 5, y: 6 }];
        S.dir = { x: -1, y: 0 }; S.next = { x: 0, y: 1 }; S.food = { x: 0, y: 0 };`,
      msg: '咬到自己啦！这局 0 分', score: 0,
    },
  ];
  await withSnake(async (p) => {
    for (const c of cases) {
      await startRun(p);
      await p.scope(c.setup);
      const before = await state(p);
      // Run the fatal step through the loop, as play would.
      await p.scope('snakeLoop(lastT + S.speed)');
      const after = await state(p);
      assert.equal(after.runState, 'over', c.name);
      assert.equal(await p.scope('msgEl.textContent'), c.msg, c.name);
      assert.equal(after.score, c.score, c.name);
      for (const k of ['snake', 'food', 'rocks']) assert.deepEqual(after[k], before[k], `${c.name}: ${k}`);
      assert.equal(await p.scope('raf'), 0, `${c.name}: no frame after the end`);
    }
    assert.equal(await p.scope("localStorage.getItem('zuvo_best_snake_normal')"), '30');
    assert.equal(await p.scope('bestEl.textContent'), '30');
  });
});

test('the best score is kept per difficulty', async () => {
  await withSnake(async (p) => {
    await startRun(p, 'hard');
    await p.scope('score = 40; S.snake[0] = { x: 19, y: 10 }; snakeStep()');
    await startRun(p, 'easy');
    await p.scope('score = 10; S.snake[0] = { x: 19, y: 10 }; snakeStep()');
    await startRun(p, 'hard');
    await p.scope('score = 30; S.snake[0] = { x: 19, y: 10 }; snakeStep()');
    assert.deepEqual(await p.scope(`['hard', 'easy', 'normal'].map((d) =>
      localStorage.getItem('zuvo_best_snake_' + d))`), ['40', '10', null]);
  });
});

test('every food gives 10 points and shortens the interval down to its floor', async () => {
  const cases = [
    // [difficulty, first interval, taken off per food, floor]
    ['easy', 180, 1.5, 110],
    ['normal', 140, 3.5, 75],
    ['hard', 100, 5, 55],
  ];
  await withSnake(async (p) => {
    for (const [diff, base, dec, floor] of cases) {
      await startRun(p, diff);
      // Round the border of the grid, food always one cell ahead, rocks cleared out of the way.
      const speeds = await p.scope(`(() => {
        S.snake = [{ x: 8, y: 0 }, { x: 7, y: 0 }, { x: 6, y: 0 }];
        const out = [];
        for (let i = 0; i < 50; i++) {
          const h = S.snake[0];
          const d = h.y === 0 && h.x < 19 ? { x: 1, y: 0 } : h.x === 19 && h.y < 19 ? { x: 0, y: 1 }
            : h.y === 19 && h.x > 0 ? { x: -1, y: 0 } : { x: 0, y: -1 };
          S.next = d;
          S.food = { x: h.x + d.x, y: h.y + d.y };
          S.obstacles = [];
          snakeStep();
          out.push([score, S.snake.length, S.speed]);
        }
        return out;
      })()`);
      speeds.forEach(([sc, len, speed], i) => {
        const k = i + 1;
        assert.equal(sc, 10 * k, `${diff} food ${k}`);
        assert.equal(len, 3 + k, `${diff} food ${k}`);
        assert.equal(speed, Math.max(floor, base - k * dec), `${diff} food ${k}`);
      });
      assert.equal(speeds.at(-1)[2], floor, `${diff} ends on its floor`);
      // Normal reaches its floor with the 19th food: 77 after the 18th, then 75.
      if (diff === 'normal') assert.deepEqual([speeds[17][2], speeds[18][2]], [77, 75]);
    }
  });
});

test('the step after a food is measured with the new, shorter interval', async () => {
  await withSnake(async (p) => {
    await startRun(p);
    await p.scope('S.food = { x: 11, y: 10 }; snakeLoop(lastT + 140); cancelFrame()');
    let s = await state(p);
    assert.deepEqual([s.score, s.speed, s.acc], [10, 136.5, 3.5]);
    await p.scope('S.food = { x: 0, y: 0 }; snakeLoop(lastT + 132); cancelFrame()');
    assert.deepEqual((await state(p)).snake[0], { x: 11, y: 10 });
    await p.scope('snakeLoop(lastT + 1); cancelFrame()');
    s = await state(p);
    assert.deepEqual(s.snake[0], { x: 12, y: 10 });
    assert.equal(s.acc, 0);
  });
});

test('on hard a rock comes at each multiple of 50 points, away from the head', async () => {
  await withSnake(async (p) => {
    await startRun(p, 'hard');
    // Many deals under the seeded random source: each rock obeys the placement rule.
    const rocks = await p.scope(`(() => {
      const out = [];
      for (let i = 0; i < 40; i++) {
        snakeReset();
        score = 40;
        setMsg('-');
        S.food = { x: 11, y: 10 };
        snakeStep();
        out.push({ head: S.snake[0], food: S.food, body: S.snake, rocks: S.obstacles, msg: msgEl.textContent });
      }
      return JSON.parse(JSON.stringify(out));
    })()`);
    for (const r of rocks) {
      assert.equal(r.rocks.length, 1);
      const [rock] = r.rocks;
      assert.ok(Math.abs(rock.x - r.head.x) + Math.abs(rock.y - r.head.y) >= 3, JSON.stringify(r));
      assert.ok(!(rock.x === r.food.x && rock.y === r.food.y));
      assert.ok(!r.body.some((c) => c.x === rock.x && c.y === rock.y));
      assert.equal(r.msg, '石头出现！注意绕开');
    }

    // 60 points adds none; with eight rocks on the board 450 adds none and says nothing.
    const rest = await p.scope(`(() => {
      setMsg('-');
      S.food = { x: S.snake[0].x + 1, y: S.snake[0].y };
      score = 50;
      snakeStep();
      const at60 = [S.obstacles.length, msgEl.textContent];
      S.obstacles = [0, 1, 2, 3, 4, 5, 6, 7].map((x) => ({ x, y: 0 }));
      S.food = { x: S.snake[0].x + 1, y: S.snake[0].y };
      score = 440;
      snakeStep();
      return [at60, [score, S.obstacles.length, msgEl.textContent]];
    })()`);
    assert.deepEqual(rest, [[1, '-'], [450, 8, '-']]);
  });
});

test('a rock skips cells near the head, on the food, the body or a rock', async () => {
  await withSnake(async (p) => {
    await startRun(p, 'hard');
    // Draws in this order: distance 2 from the head, the food, the body, a rock, distance 3.
    const got = await p.scope(`(() => {
      const real = Math.random;
      const cells = [[12, 10], [4, 4], [9, 10], [0, 0], [13, 10]];
      const draws = cells.flat().map((v) => (v + 0.5) / 20);
      Math.random = () => draws.shift();
      S.food = { x: 4, y: 4 };
      S.obstacles = [{ x: 0, y: 0 }];
      let added;
      try { added = spawnRock(); } finally { Math.random = real; }
      return [added, S.obstacles, draws.length];
    })()`);
    assert.deepEqual(got, [true, [{ x: 0, y: 0 }, { x: 13, y: 10 }], 0]);
  });
});

test('a rock that finds no place in 140 tries is not added', async () => {
  await withSnake(async (p) => {
    await startRun(p, 'hard');
    // Every draw lands next to the head: all tries are rejected.
    const got = await p.scope(`(() => {
      const real = Math.random;
      let draws = 0;
      Math.random = () => { draws++; return 0.5; };
      S.snake = [{ x: 10, y: 11 }, { x: 9, y: 11 }, { x: 8, y: 11 }];
      let added;
      try { added = spawnRock(); } finally { Math.random = real; }
      return [added, S.obstacles.length, draws];
    })()`);
    assert.deepEqual(got, [false, 0, 280]);
  });
});

test('easy and normal never get rocks', async () => {
  await withSnake(async (p) => {
    for (const diff of ['easy', 'normal']) {
      await startRun(p, diff);
      const got = await p.scope(`(() => {
        for (const sc of [40, 90, 140, 190]) {
          S.snake = [{ x: 5, y: 5 }, { x: 4, y: 5 }, { x: 3, y: 5 }];
          S.dir = { x: 1, y: 0 };
          S.food = { x: 6, y: 5 };
          score = sc;
          snakeStep();
        }
        return [score, S.obstacles.length];
      })()`);
      assert.deepEqual(got, [200, 0], diff);
    }
  });
});

test('eating the last free cell ends the run instead of searching for ever', { timeout: 30000 }, async () => {
  // The snake lies along a path through every cell; the food is on the path's last cell.
  const cases = [
    { name: 'body alone', rocks: 0, lang: 'zh', msg: '结束 · 分数 4010' },
    { name: 'body and eight rocks', rocks: 8, lang: 'en', msg: 'Game Over · Score 4010' },
  ];
  await withSnake(async (p) => {
    for (const c of cases) {
      await p.scope(`applyLang('${c.lang}')`);
      await startRun(p, 'hard');
      const got = await p.scope(`(() => {
        const path = [];
        for (let y = 0; y < 20; y++) {
          for (let i = 0; i < 20; i++) path.push({ x: y % 2 ? 19 - i : i, y });
        }
        S.food = path[399];
        S.snake = path.slice(${c.rocks}, 399).reverse();
        S.obstacles = path.slice(0, ${c.rocks});
        S.dir = { x: -1, y: 0 };
        score = 4000;
        snakeLoop(lastT + S.speed);
        return [runState, running, score, S.snake.length + S.obstacles.length, msgEl.textContent, raf];
      })()`);
      assert.deepEqual(got, ['over', false, 4010, 400, c.msg, 0], c.name);
      assert.equal(await p.scope("localStorage.getItem('zuvo_best_snake_hard')"), '4010');
    }
    // With one free cell left the food finds it.
    const food = await p.scope(`(() => {
      S.snake = [];
      for (let y = 0; y < 20; y++) for (let x = 0; x < 20; x++) if (x !== 7 || y !== 13) S.snake.push({ x, y });
      S.obstacles = [];
      return [placeFood(), S.food];
    })()`);
    assert.deepEqual(food, [true, { x: 7, y: 13 }]);
  });
});

test('the loop steps once per interval of unpaused time and requests no frame when idle', async () => {
  await withSnake(async (p) => {
    // Count every frame request, with the run state it was made in.
    await p.scope(`window.__frames = [];
      const realRaf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => { window.__frames.push(runState); return realRaf(cb); };`);
    const frames = () => p.page.evaluate(() => window.__frames.slice());
    await p.page.clock.runFor(2000);
    assert.deepEqual(await frames(), [], 'ready');

    await startRun(p, 'normal', { hold: false });
    await p.scope('S.food = { x: 0, y: 0 }');
    await p.page.clock.runFor(139 - 16);
    assert.deepEqual((await state(p)).snake[0], { x: 10, y: 10 });
    await p.page.clock.runFor(40);
    assert.deepEqual((await state(p)).snake[0], { x: 11, y: 10 });
    await p.page.clock.runFor(60);

    await p.page.keyboard.press('Space');
    const accAtPause = (await state(p)).acc;
    const requested = (await frames()).length;
    assert.ok(requested > 5);
    await p.page.clock.runFor(60000);
    assert.equal((await frames()).length, requested, 'no frame while paused');
    assert.deepEqual((await state(p)).snake[0], { x: 11, y: 10 });

    // The remainder gathered before the pause still counts; the pause itself does not.
    await p.page.keyboard.press('Space');
    await p.page.clock.runFor(140 - accAtPause - 1);
    assert.deepEqual((await state(p)).snake[0], { x: 11, y: 10 });
    await p.page.clock.runFor(17);
    assert.deepEqual((await state(p)).snake[0], { x: 12, y: 10 });

    // Straight on into the wall: the run ends and the frames stop.
    await p.page.clock.runFor(140 * 9);
    assert.equal(await p.scope('runState'), 'over');
    const atEnd = (await frames()).length;
    await p.page.clock.runFor(5000);
    assert.equal((await frames()).length, atEnd, 'no frame when over');
    assert.ok((await frames()).every((s) => s === 'running'), 'frames only while running');
  });
});

test('the board is drawn in the palette with the snake, food and rocks in their cells', async () => {
  for (const colorScheme of ['light', 'dark']) {
    await withSnake(async (p) => {
      await startRun(p, 'hard');
      const px = await p.scope(`(() => {
        S.food = { x: 3, y: 4 };
        S.obstacles = [{ x: 15, y: 2 }];
        drawSnake();
        const at = (x, y) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3));
        return {
          bg: at(18 * 5 + 9, 18 * 15 + 9),
          grid: at(18 * 5, 18 * 15 + 9),
          head: at(18 * 10 + 3, 18 * 10 + 14),
          body: at(18 * 8 + 9, 18 * 10 + 9),
          eye: at(18 * 10 + 9 + 3 + 4, 18 * 10 + 9 - 2),
          eye2: at(18 * 10 + 9 + 3 - 4, 18 * 10 + 9 - 2),
          food: at(18 * 3 + 12, 18 * 4 + 12),
          shine: at(18 * 3 + 7, 18 * 4 + 7),
          rock: at(18 * 15 + 12, 18 * 2 + 12),
          pal: [PAL.bg, PAL.grid],
        };
      })()`);
      const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
      assert.deepEqual(px.bg, rgb(px.pal[0]), colorScheme);
      assert.notDeepEqual(px.grid, px.bg, `${colorScheme}: grid line`);
      assert.deepEqual(px.head, rgb('#5da85f'));
      assert.deepEqual(px.body, rgb('#7cc47f'));
      assert.deepEqual(px.eye, rgb('#222222'));
      assert.deepEqual(px.eye2, rgb('#222222'));
      assert.deepEqual(px.food, rgb('#ff6b5e'));
      assert.deepEqual(px.shine, rgb('#ffffff'));
      assert.deepEqual(px.rock, rgb('#64748b'));
      assert.equal(px.pal[0], colorScheme === 'dark' ? '#111827' : '#fdfaf3');
    }, { colorScheme });
  }
});

test('a board drawn before the first reset shows the empty board and throws nothing', async () => {
  await withSnake(async (p) => {
    const drawn = await p.scope(`(() => {
      S.snake = [];
      drawSnake();
      return Array.from(ctx.getImageData(18 * 10 + 9, 18 * 10 + 9, 1, 1).data.slice(0, 3));
    })()`);
    assert.deepEqual(drawn, [1, 3, 5].map((i) => parseInt('#fdfaf3'.slice(i, i + 2), 16)));
  });
});
