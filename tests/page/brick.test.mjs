// Brick breaker on the assembled page: the ready board and the ways a run starts, the paddle,
// bounces, steel bricks, levels and their caps, lives, restarts, pause and resume, bests,
// drawing and both languages. Steps are driven by hand; the loop under a controlled clock.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser } from './harness.mjs';
import { withGame, canvasAt, near, countFrames, drawnTexts, pixelSource } from './game-page.mjs';

after(closeBrowser);

const withBrick = (fn, opts) => withGame('brick', 20270104, fn, opts);

const ready = (p, diff = 'normal') => p.scope(`setDiff('brick', '${diff}'); refreshForGame()`);

// A run started with Space and launched, its loop held so that the test steps by hand.
async function launched(p, diff = 'normal') {
  await ready(p, diff);
  await p.page.keyboard.press('Space');
  await p.scope('cancelFrame(); B.launched = true');
}

const state = (p) => p.scope(`JSON.parse(JSON.stringify({ ball: B.ball, pwdW: B.pwdW, pwdX: B.pwdX,
  lives: B.lives, level: B.level, launched: B.launched, score, runState, msg: msgEl.textContent,
  standing: B.bricks.filter((k) => k.alive).length, bricks: B.bricks.length }))`);

// Pointer positions reach the page in whole CSS pixels: within one pixel's worth of units.
const PX = 360 / 264 + 1e-9;

test('each difficulty gives its paddle, lives, rows and ball; the ball waits for a click', async () => {
  const cases = [
    // [difficulty, paddle width, lives, rows, speed factor]
    ['easy', 96, 4, 3, 2.0],
    ['normal', 84, 3, 3, 2.2],
    ['hard', 70, 2, 5, 2.8],
  ];
  await withBrick(async (p) => {
    for (const [diff, pwd, lives, rows, f] of cases) {
      await ready(p, diff);
      let s = await state(p);
      assert.deepEqual([s.pwdW, s.pwdX, s.lives, s.level, s.launched, s.bricks, s.runState],
        [pwd, (360 - pwd) / 2, lives, 1, false, rows * 6, 'ready'], diff);
      assert.deepEqual(s.ball, { x: 180, y: 300, vx: f, vy: -1.41 * f, r: 8 }, diff);
      assert.equal(await p.scope('msgEl.textContent'), '点「开始」或点击画布发射小球');
      // The wall, centred: 6 columns 58 apart from x 9, rows 24 apart from y 44; no steel at level 1.
      const wall = await p.scope(`B.bricks.map((k) => [k.x, k.y, k.w, k.h, k.color, k.hp, k.maxHp].join()).join(' ')`);
      const want = [];
      const colors = ['#f2b179', '#f59563', '#f67c5f', '#f65e3b', '#edcf72'];
      for (let r = 0; r < rows; r++) for (let c = 0; c < 6; c++) want.push([9 + 58 * c, 44 + 24 * r, 52, 18, colors[r % 5], 1, 1].join());
      assert.equal(wall, want.join(' '), diff);

      // Space starts the run; the ball stays where it is, frame after frame, until a click.
      await p.page.keyboard.press('Space');
      await p.page.clock.runFor(500);
      s = await state(p);
      assert.deepEqual([s.runState, s.launched, s.ball.x, s.ball.y, s.msg], ['running', false, 180, 300, '点击画布发射小球，鼠标控制挡板']);
      assert.notEqual(await p.scope('raf'), 0);
      const [x, y] = await canvasAt(p, 100, 200);
      await p.page.mouse.click(x, y);
      s = await state(p);
      assert.deepEqual([s.launched, s.msg], [true, '小球发射！鼠标移动挡板']);
      near(s.pwdX, 100 - pwd / 2, 'the paddle under the pointer', PX);
      await p.page.clock.runFor(100);
      assert.ok((await state(p)).ball.y < 300, 'the ball flies');
      // A click while the ball is in play changes nothing.
      await p.scope('setMsg("-")');
      await p.page.mouse.click(x, y);
      assert.equal(await p.scope('msgEl.textContent'), '-');
    }
  });
});

test('a click on the ready board starts the run on that board and launches at once', async () => {
  await withBrick(async (p) => {
    await ready(p);
    const [x, y] = await canvasAt(p, 330, 200);
    await p.page.mouse.move(x, y);
    const before = await p.scope('JSON.stringify(B.bricks)');
    await p.page.mouse.click(x, y);
    const s = await state(p);
    assert.deepEqual([s.runState, s.launched, s.pwdX, s.msg, s.ball.x, s.ball.y],
      ['running', true, 360 - 84, '小球发射！鼠标移动挡板', 180, 300]);
    assert.equal(await p.scope('JSON.stringify(B.bricks)'), before, 'the same wall');
    assert.deepEqual(await p.scope(`[stateEl.textContent, mainBtn.textContent, diffRow.style.display,
      msgEl.style.display, loopRef === GAMES.brick.loop, raf !== 0]`), ['游戏中', '暂停', 'none', 'block', true, true]);
  });
});

test('a click after a run end starts a new run at level 1 and launches', async () => {
  await withBrick(async (p) => {
    await launched(p);
    await p.scope('B.level = 3; score = 120; B.lives = 1; B.ball.y = 380; brickStep()');
    assert.equal((await state(p)).runState, 'over');
    const [x, y] = await canvasAt(p, 180, 200);
    await p.page.mouse.click(x, y);
    const s = await state(p);
    assert.deepEqual([s.runState, s.level, s.lives, s.score, s.launched, s.pwdW, s.standing, s.msg],
      ['running', 1, 3, 0, true, 84, 18, '小球发射！鼠标移动挡板']);
  });
});

test('the paddle follows the pointer within the walls, not while paused', async () => {
  await withBrick(async (p) => {
    await ready(p);
    for (const [px, want] of [[200, 158], [20, 0], [355, 276]]) {
      const [x, y] = await canvasAt(p, px, 340);
      await p.page.mouse.move(x, y);
      near(await p.scope('B.pwdX'), want, `pointer at ${px}`, PX);
    }
    // While the ball waits the board is drawn at once: the paddle shows at its new place.
    const [x, y] = await canvasAt(p, 60, 340);
    await p.page.mouse.move(x, y);
    const at = (u) => p.scope(`Array.from(ctx.getImageData(${u}, 338, 1, 1).data.slice(0, 3)).join()`);
    assert.equal(await at(30), '107,142,78');
    assert.notEqual(await at(200), '107,142,78');
    await p.page.keyboard.press('Space');
    await p.page.keyboard.press('Space');
    assert.equal(await p.scope('runState'), 'paused');
    const [x2, y2] = await canvasAt(p, 250, 340);
    await p.page.mouse.move(x2, y2);
    await p.page.mouse.click(x2, y2);
    assert.deepEqual(await p.scope('[B.pwdX, B.launched, runState]'), [138, false, 'paused']);
  });
});

test('the paddle sends the ball off by where it hits, at the same speed; past its end it misses', async () => {
  await withBrick(async (p) => {
    await launched(p);
    const bounce = (x) => p.scope(`(() => {
      B.pwdX = 138;
      B.ball = { x: ${x}, y: 321, vx: 1.5, vy: 3.2, r: 8 };
      brickStep();
      return B.ball;
    })()`);
    const s = Math.hypot(1.5, 3.2);
    for (const [x, angle] of [[180 - 1.5, 0], [138 - 1.5, -1.1], [222 - 1.5, 1.1], [159 - 1.5, -0.55]]) {
      const b = await bounce(x);
      near(b.vx, Math.sin(angle) * s, `vx at ${x}`);
      near(b.vy, -Math.cos(angle) * s, `vy at ${x}`);
      near(Math.hypot(b.vx, b.vy), s, `speed at ${x}`);
      assert.equal(b.y, 324, 'put on top of the paddle');
    }
    // The centre beyond the end by less than the radius is not caught, and the ball is lost.
    const b = await bounce(222 + 5 - 1.5);
    assert.ok(b.vy > 0);
    await p.scope('for (let i = 0; i < 20 && B.launched; i++) brickStep()');
    const st = await state(p);
    assert.deepEqual([st.lives, st.launched, st.ball.x, st.ball.y, st.msg],
      [2, false, 180, 300, '掉了一颗，还剩 2 条命，点画布发射']);
    // A ball on its way up passes the paddle.
    await p.scope('B.launched = true; B.ball = { x: 180, y: 340, vx: 0, vy: -3, r: 8 }; brickStep()');
    assert.deepEqual(await p.scope('[B.ball.y, B.ball.vy]'), [337, -3]);
  });
});

test('walls turn the ball back; a lost last ball ends the run with score and level', async () => {
  await withBrick(async (p) => {
    await launched(p);
    const walls = await p.scope(`[
      [5, 250, -3, -1], [358, 250, 3, -1], [100, 9, 1, -3],
    ].map(([x, y, vx, vy]) => { B.ball = { x, y, vx, vy, r: 8 }; brickStep(); return [B.ball.x, B.ball.y, B.ball.vx, B.ball.vy]; })`);
    assert.deepEqual(walls, [[8, 249, 3, -1], [352, 249, -3, -1], [101, 8, 1, 3]]);
    await p.scope('B.lives = 1; B.level = 2; score = 70; B.ball = { x: 20, y: 365, vx: 0, vy: 3, r: 8 }; brickStep()');
    let s = await state(p);
    assert.deepEqual([s.runState, s.lives], ['running', 1], 'y 368 is not yet lost');
    await p.scope('brickLoop(lastT + 16)');
    s = await state(p);
    assert.deepEqual([s.runState, s.lives, s.launched, s.msg], ['over', 0, false, '小球掉啦！最终 70 分（共 2 关）']);
    assert.equal(await p.scope('raf'), 0, 'no frame after the end');
    assert.equal(await p.scope("localStorage.getItem('zuvo_best_brick_normal')"), '70');
  });
});

test('a steel brick takes two hits: 5 points and its row colour, then 10 points and gone', async () => {
  await withBrick(async (p) => {
    await launched(p);
    await p.scope(`B.bricks = [{ x: 149, y: 150, w: 52, h: 18, color: '#f59563', alive: true, hp: 2, maxHp: 2 },
      { x: 9, y: 44, w: 52, h: 18, color: '#f2b179', alive: true, hp: 1, maxHp: 1 }]`);
    const px = (x, y) => p.scope(`(drawBrick(), Array.from(ctx.getImageData(${x}, ${y}, 1, 1).data.slice(0, 3)).join())`);
    assert.equal(await px(175, 159), '124,135,153', 'steel grey');
    const bg = await p.scope(`PAL.bg.slice(1).match(/../g).map((h) => parseInt(h, 16)).join()`);
    // The outline lies half outside the brick; a plain brick has none.
    const outline = await px(148, 159);
    assert.notEqual(outline, bg);
    assert.equal(await px(8, 53), bg);
    const hit = () => p.scope('B.ball = { x: 175, y: 178, vx: 0, vy: -3, r: 8 }; brickStep(); [score, B.bricks[0].hp, B.bricks[0].alive, B.ball.vy]');
    assert.deepEqual(await hit(), [5, 1, true, 3]);
    assert.equal(await px(175, 159), '245,149,99', 'row colour after the first hit');
    assert.equal(await px(148, 159), outline, 'the outline stays');
    assert.deepEqual(await hit(), [15, 1, false, 3]);
    assert.equal(await px(175, 159), bg);
    assert.equal(await px(148, 159), bg);
  });
});

test('a ball that touches two bricks in one step breaks only the first in list order', async () => {
  await withBrick(async (p) => {
    await launched(p);
    // Under the gap between the first two bricks of row 2: inside both widened rectangles.
    const got = await p.scope(`B.ball = { x: 64, y: 111, vx: 0, vy: -3, r: 8 }; brickStep();
      [score, B.bricks.filter((k) => !k.alive).map((k) => B.bricks.indexOf(k))]`);
    assert.deepEqual(got, [10, [12]]);
  });
});

// Each case runs one contact to its end: until the ball has left the brick's rectangle widened
// by the radius. Raw distances turn most hits from below near an end into side hits, and a
// negated component then keeps the ball inside for a second hit; overlaps alone misjudge a fast
// ball that has gone deep in one step.
test('one contact is one hit: the ball leaves a steel brick by the face it came through', async () => {
  const cases = [
    // [name, ball before the contact, the face: which component must point where]
    ['from below near the left end', { x: 151, y: 178, vx: 0.5, vy: -3.1 }, ['vy', 1]],
    ['fast from below, near the end', { x: 154, y: 178, vx: 1, vy: -12 }, ['vy', 1]],
    ['from above, moving left', { x: 199, y: 141, vx: -1.2, vy: 2.5 }, ['vy', -1]],
    ['from the left side', { x: 140, y: 160, vx: 3, vy: -0.5 }, ['vx', -1]],
    ['from the right side, fast', { x: 210, y: 152, vx: -9, vy: 2 }, ['vx', 1]],
    ['into the lower left corner', { x: 140, y: 177, vx: 1.5, vy: -1.5 }, ['vx', -1]],
    ['straight up at the very end', { x: 203, y: 180, vx: 0, vy: -3 }, ['vy', 1]],
  ];
  await withBrick(async (p) => {
    await launched(p);
    for (const [name, ball, [comp, sign]] of cases) {
      const got = await p.scope(`(() => {
        B.bricks = [{ x: 149, y: 150, w: 52, h: 18, color: '#f59563', alive: true, hp: 2, maxHp: 2 },
          { x: 9, y: 44, w: 52, h: 18, color: '#f2b179', alive: true, hp: 1, maxHp: 1 }];
        B.launched = true;
        B.ball = Object.assign({ r: 8 }, ${JSON.stringify(ball)});
        const inside = () => 141 < B.ball.x && B.ball.x < 209 && 142 < B.ball.y && B.ball.y < 176;
        let frames = 0;
        while (!inside() && frames < 60) { brickStep(); frames++; }
        const v = { vx: B.ball.vx, vy: B.ball.vy };
        while (inside() && frames < 120) { brickStep(); frames++; }
        return { hp: B.bricks[0].hp, alive: B.bricks[0].alive, score, v, out: !inside() };
      })()`);
      assert.deepEqual([got.hp, got.alive, got.score, got.out], [1, true, 5, true], name);
      assert.equal(Math.sign(got.v[comp]), sign, `${name}: ${comp}`);
      await p.scope('score = 0');
    }
  });
});

test('no contact with a steel brick takes two hits, at any speed and angle', async () => {
  await withBrick(async (p) => {
    await launched(p);
    const got = await p.scope(`(() => {
      const out = { contacts: 0, double: 0 };
      for (const s of [3.8, 7, 11, 14.9]) {
        for (let i = 0; i < 3000; i++) {
          const a = (Math.random() * 2 - 1) * 1.1 + (Math.random() < 0.5 ? 0 : Math.PI);
          const vx = Math.sin(a) * s, vy = -Math.cos(a) * s;
          const tx = 141 + Math.random() * 68, ty = 142 + Math.random() * 34;
          B.bricks = [{ x: 149, y: 150, w: 52, h: 18, color: '#f59563', alive: true, hp: 2, maxHp: 2 },
            { x: 9, y: 320, w: 52, h: 18, color: '#f2b179', alive: true, hp: 1, maxHp: 1 }];
          B.ball = { x: tx - vx * 6, y: ty - vy * 6, vx, vy, r: 8 };
          B.launched = true;
          const inside = () => 141 < B.ball.x && B.ball.x < 209 && 142 < B.ball.y && B.ball.y < 176;
          if (inside()) continue;
          let f = 0, was = false;
          for (; f < 40; f++) {
            brickStep();
            if (inside()) was = true;
            else if (was) break;
          }
          if (B.bricks[0].hp === 2) continue;
          out.contacts++;
          if (!B.bricks[0].alive) out.double++;
        }
      }
      return out;
    })()`);
    assert.ok(got.contacts > 5000, JSON.stringify(got));
    assert.equal(got.double, 0, JSON.stringify(got));
  });
});

test('a cleared wall gives the next level: more rows, a faster ball, a shorter paddle', async () => {
  await withBrick(async (p) => {
    await launched(p);
    await p.scope('B.pwdX = 40; B.bricks.forEach((k, i) => { k.alive = i === 5; }); score = 170');
    const got = await p.scope(`B.ball = { x: 330, y: 70, vx: 0, vy: -3, r: 8 }; brickStep();
      JSON.parse(JSON.stringify({ level: B.level, pwdW: B.pwdW, pwdX: B.pwdX, launched: B.launched, ball: B.ball,
        score, bricks: B.bricks.length, standing: B.bricks.every((k) => k.alive), msg: msgEl.textContent }))`);
    const f = 2.2 * 1.18;
    assert.deepEqual(got, { level: 2, pwdW: 77, pwdX: 40, launched: false, ball: { x: 180, y: 300, vx: f, vy: -1.41 * f, r: 8 },
      score: 180, bricks: 24, standing: true, msg: '过关！第 2 关 · 砖更多/球更快/挡板变短' });
  });
});

test('per level: paddle, rows and speed reach their caps; steel comes from its level', async () => {
  const cases = [
    // [difficulty, level, paddle width, rows, speed factor, steel]
    ['normal', 6, 49, 6, 2.2 * 1.9, true],
    ['normal', 7, 42, 6, 2.2 * 2.08, true],
    ['normal', 8, 42, 7, 2.2 * 2.26, true],
    ['normal', 3, 70, 4, 2.2 * 1.36, false],
    ['normal', 4, 63, 5, 2.2 * 1.54, true],
    ['normal', 10, 42, 8, 2.2 * 2.62, true],
    ['normal', 17, 42, 8, 2.2 * 3.88, true],
    ['normal', 18, 42, 8, 8.6, true],
    ['hard', 2, 63, 6, 2.8 * 1.18, false],
    ['hard', 3, 56, 6, 2.8 * 1.36, true],
    ['hard', 4, 49, 7, 2.8 * 1.54, true],
    ['hard', 5, 42, 7, 2.8 * 1.72, true],
    ['hard', 6, 42, 8, 2.8 * 1.9, true],
    ['hard', 12, 42, 8, 2.8 * 2.98, true],
    ['hard', 13, 42, 8, 8.6, true],
    ['easy', 8, 47, 7, 2.0 * 2.26, true],
    ['easy', 9, 42, 7, 2.0 * 2.44, true],
    ['easy', 10, 42, 8, 2.0 * 2.62, true],
  ];
  await withBrick(async (p) => {
    for (const [diff, level, pwd, rows, f, steel] of cases) {
      await launched(p, diff);
      // Clear the level below, with every draw a steel one.
      const got = await p.scope(`(() => {
        const real = Math.random;
        Math.random = () => 0.21;
        try {
          B.level = ${level - 1};
          B.bricks.forEach((k, i) => { k.alive = i === 0; });
          B.ball = { x: 35, y: 70, vx: 0, vy: -3, r: 8 };
          brickStep();
        } finally { Math.random = real; }
        return { level: B.level, pwdW: B.pwdW, rows: B.bricks.length / 6, f: B.ball.vx, vy: B.ball.vy,
          steel: B.bricks.map((k) => k.maxHp) };
      })()`);
      const what = `${diff} level ${level}`;
      assert.deepEqual([got.level, got.pwdW, got.rows], [level, pwd, rows], what);
      near(got.f, f, `${what}: speed`);
      near(got.vy, -1.41 * f, `${what}: vy`);
      assert.ok(got.steel.every((h) => h === (steel ? 2 : 1)), what);
    }
    // A draw at or above 0.22 gives a plain brick on a steel level.
    const plain = await p.scope(`(() => {
      const real = Math.random;
      Math.random = () => 0.22;
      try { B.level = 4; brickBuild(); } finally { Math.random = real; }
      return B.bricks.every((k) => k.hp === 1 && k.maxHp === 1);
    })()`);
    assert.equal(plain, true);
  });
});

test('R restarts the level with full lives and the score kept, also after a run end', async () => {
  await withBrick(async (p) => {
    // From ready: level 1, with the restart message.
    await ready(p);
    await p.page.keyboard.press('r');
    let s = await state(p);
    assert.deepEqual([s.runState, s.level, s.msg, s.launched], ['running', 1, '重开第 1 关', false]);

    await p.scope('cancelFrame(); B.launched = true');
    await p.scope('B.level = 5; B.pwdW = 56; B.pwdX = 3; score = 400; B.lives = 1; B.ball = { x: 20, y: 380, vx: 0, vy: 3, r: 8 }; brickStep()');
    assert.equal((await state(p)).runState, 'over');
    assert.equal(await p.scope("localStorage.getItem('zuvo_best_brick_normal')"), '400');
    await p.page.keyboard.press('R');
    s = await state(p);
    assert.deepEqual([s.runState, s.level, s.lives, s.score, s.pwdW, s.pwdX, s.launched, s.standing, s.msg],
      ['running', 5, 3, 400, 56, 152, false, 30, '重开第 5 关']);
    assert.deepEqual([s.ball.x, s.ball.y, s.ball.r], [180, 300, 8]);
    near(s.ball.vx, 2.2 * 1.72, 'vx');
    near(s.ball.vy, -1.41 * 2.2 * 1.72, 'vy');
    assert.equal(await p.scope('scoreEl.textContent'), '400');
    assert.notEqual(await p.scope('raf'), 0, 'the loop runs');
  });
});

test('pause and resume continue from the same place; no frames while ready, paused or over', async () => {
  await withBrick(async (p) => {
    const { count: frames, allRunning } = await countFrames(p);
    await ready(p);
    await p.page.clock.runFor(2000);
    assert.equal(await frames(), 0, 'ready');

    const [x, y] = await canvasAt(p, 180, 340);
    await p.page.mouse.click(x, y);
    await p.page.clock.runFor(200);
    const ballAt = () => p.scope('[B.ball.x, B.ball.y, B.ball.vx, B.ball.vy].join()');
    await p.page.click('#mainBtn');
    assert.equal(await p.scope('runState'), 'paused');
    const atPause = await ballAt();
    const requested = await frames();
    await p.page.clock.runFor(30000);
    assert.equal(await frames(), requested, 'no frame while paused');
    assert.equal(await ballAt(), atPause);
    // The card stays; a click does not launch or move anything while paused.
    await p.page.mouse.click(x, y);
    assert.equal(await p.scope('Array.from(ctx.getImageData(60, 130, 1, 1).data).join()'), '255,255,255,255');

    await p.page.click('#mainBtn');
    assert.equal(await p.scope('msgEl.textContent'), '继续游戏中');
    assert.equal(await ballAt(), atPause, 'resumed where it stopped');
    // One step per frame whatever the stamp, an earlier one included.
    await p.scope('cancelFrame()');
    const one = await p.scope(`(() => { const b = Object.assign({}, B.ball); brickLoop(lastT - 500); cancelFrame();
      return [B.ball.x - b.x, B.ball.y - b.y, b.vx, b.vy]; })()`);
    near(one[0], one[2], 'x by one step');
    near(one[1], one[3], 'y by one step');

    // Lose every ball: the run ends by itself and the frames stop.
    await p.scope(`B.bricks = [{ x: 0, y: -100, w: 1, h: 1, color: '#000', alive: true, hp: 1, maxHp: 1 }];
      B.pwdX = 0; B.pwdW = 1; B.lives = 1; raf = requestAnimationFrame(brickLoop)`);
    await p.page.clock.runFor(10000);
    assert.equal(await p.scope('runState'), 'over');
    const atEnd = await frames();
    await p.page.clock.runFor(5000);
    assert.equal(await frames(), atEnd, 'no frame when over');
    assert.ok(await allRunning());
  });
});

test('bests are kept per difficulty; a restart after the end can raise it', async () => {
  await withBrick(async (p) => {
    const end = (diff, points) => p.scope(`setDiff('brick', '${diff}'); refreshForGame(); startGame(); cancelFrame();
      B.launched = true; score = ${points}; B.lives = 1; B.ball = { x: 20, y: 380, vx: 0, vy: 3, r: 8 }; brickStep(); runState`);
    assert.equal(await end('hard', 90), 'over');
    await end('easy', 30);
    await end('hard', 60);
    assert.deepEqual(await p.scope(`['hard', 'easy', 'normal'].map((d) => localStorage.getItem('zuvo_best_brick_' + d))`), ['90', '30', null]);
    assert.equal(await p.scope('bestEl.textContent'), '90');
    await p.scope('restartCurrent(); cancelFrame(); B.launched = true; score += 50; B.lives = 1; B.ball = { x: 20, y: 380, vx: 0, vy: 3, r: 8 }; brickStep()');
    assert.equal(await p.scope("localStorage.getItem('zuvo_best_brick_hard')"), '110');
  });
});

test('the board in both themes: background, bricks, ball, paddle, header and prompt', async () => {
  for (const colorScheme of ['light', 'dark']) {
    await withBrick(async (p) => {
      await ready(p);
      const got = await p.scope(`(() => {
        const texts = ${drawnTexts('drawBrick()')};
        const at = ${pixelSource};
        return { texts, bg: at(180, 250), brick: at(35, 53), row2: at(35, 101), ball: at(180, 300),
          paddle: at(180, 338), pal: [PAL.bg, PAL.ink] };
      })()`);
      assert.deepEqual([got.bg, got.brick, got.row2, got.ball, got.paddle], [got.pal[0], '#f2b179', '#f67c5f', '#ff9d5c', '#6b8e4e'], colorScheme);
      assert.deepEqual(got.texts, [
        ['生命 3 · 第 1 关 · 分数 0', 12, 24, 'bold 17px sans-serif', got.pal[1], 'left'],
        ['点击发射小球', 180, 280, 'bold 16px sans-serif', '#94a3b8', 'center'],
      ], colorScheme);
      assert.equal(got.pal[0], colorScheme === 'dark' ? '#111827' : '#fdfaf3');
    }, { colorScheme });
  }
});

test('English: the ready text, the header and prompt, the messages and the keys hint', async () => {
  await withBrick(async (p) => {
    await p.scope("applyLang('en')");
    assert.equal(await p.scope('msgEl.textContent'), 'Press Start or click the board to launch');
    assert.equal(await p.scope('keysHint.textContent'), 'Mouse paddle · Click launchAlt+T Hide/Show · Space pause · R restart');
    await p.page.keyboard.press('Space');
    assert.equal(await p.scope('msgEl.textContent'), 'Click to launch, move paddle with mouse');
    await p.scope('cancelFrame(); B.launched = true; score = 25; B.ball = { x: 20, y: 380, vx: 0, vy: 3, r: 8 }; brickStep()');
    assert.equal(await p.scope('msgEl.textContent'), 'Lost a ball, 2 lives left. Click to launch');
    const texts = await p.scope(drawnTexts("applyLang('en')", true));
    assert.deepEqual(texts, ['Lives 2 · Level 1 · Score 25', 'Click to launch']);
    assert.equal(await p.scope('msgEl.textContent'), 'Click to launch, move paddle with mouse');
    await p.scope('B.launched = true; B.bricks.forEach((k, i) => { k.alive = i === 0; }); B.ball = { x: 35, y: 70, vx: 0, vy: -3, r: 8 }; brickStep()');
    assert.equal(await p.scope('msgEl.textContent'), 'Level 2! More bricks / faster ball / shorter paddle');
    await p.page.keyboard.press('r');
    assert.equal(await p.scope('msgEl.textContent'), 'Restarting level 2');
    await p.scope('cancelFrame(); B.launched = true; B.lives = 1; B.ball = { x: 20, y: 380, vx: 0, vy: 3, r: 8 }; brickStep()');
    assert.equal(await p.scope('msgEl.textContent'), 'Ball lost! Final score 35 (level 2)');
    const [x, y] = await canvasAt(p, 180, 200);
    await p.page.mouse.click(x, y);
    assert.equal(await p.scope('msgEl.textContent'), 'Ball launched! Move the paddle with your mouse');
  });
});
