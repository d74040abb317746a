// The shooter on the assembled page: held keys and their release (by key and by the physical
// key, on pause, blur and the host's hidden event), the ship's edges, the shot timer, enemy
// spawns per level, weaving and enemy fire, hits, lives and the end of a run, and the frame
// loop under a controlled clock.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser } from './harness.mjs';
import { withGame, startRun as startRunOf, keyEvent, withDraws, countFrames } from './game-page.mjs';

after(closeBrowser);

const withShooter = (fn, opts) => withGame('shooter', 20270107, fn, opts);
const startRun = (p, diff, opts) => startRunOf(p, 'shooter', diff, opts);
const key = keyEvent;

// One frame of dt ms, driven by hand; the frame it requests is cancelled again.
const frame = (p, dt) => p.scope(`shLoop(lastT + ${dt}); cancelFrame()`);

const state = (p) => p.scope(`JSON.parse(JSON.stringify({ px: SH.px, keys: SH.keys, bullets: SH.bullets,
  enemies: SH.enemies, ebullets: SH.ebullets, lives: SH.lives, fireAcc: SH.fireAcc, spawnAcc: SH.spawnAcc,
  level: SH.level, score, runState, msg: msgEl.textContent }))`);

// Records the header's texts while drawing.
const HEADER = `(() => {
  const texts = [];
  const real = ctx.fillText;
  ctx.fillText = function (s, x, y) { texts.push([s, x, y, ctx.textAlign]); return real.apply(this, arguments); };
  try { shDraw(); } finally { ctx.fillText = real; }
  return texts;
})()`;

test('the ready sky, the start, and the settings of each difficulty', async () => {
  const cases = [
    ['easy', { lives: 5, spawn: 1500, speed: 0.05, vary: 0.04, fire: 250 }],
    ['normal', { lives: 3, spawn: 950, speed: 0.075, vary: 0.06, fire: 220 }],
    ['hard', { lives: 2, spawn: 580, speed: 0.1, vary: 0.09, fire: 170 }],
  ];
  await withShooter(async (p) => {
    for (const [diff, cfg] of cases) {
      await p.scope(`setDiff('shooter', '${diff}'); refreshForGame()`);
      let s = await state(p);
      assert.deepEqual([s.runState, s.msg, s.px, s.lives, s.level], ['ready', '点「开始」自动开火，←→ 移动', 180, cfg.lives, 1]);
      assert.deepEqual(await p.scope(HEADER), [[`❤ ${cfg.lives}`, 12, 24, 'left'], ['第 1 关', 180, 24, 'center'],
        ['分数 0', 348, 24, 'right']]);
      assert.equal(await p.scope('keysHint.textContent.startsWith("←→ / A D 移动")'), true);
      // Keys in ready neither start a run nor set a flag.
      assert.equal(await key(p, 'keydown', { key: 'ArrowLeft', code: 'ArrowLeft' }), false);
      assert.deepEqual((await state(p)).keys, { left: false, right: false });

      await startRun(p, diff);
      s = await state(p);
      assert.deepEqual(await p.scope('JSON.parse(JSON.stringify(SH.cfg))'), cfg, diff);
      assert.deepEqual([s.msg, s.lives, s.px, s.fireAcc, s.spawnAcc, s.score, s.bullets, s.enemies, s.ebullets],
        ['自动开火，←→ 或 A/D 移动', cfg.lives, 180, 0, 0, 0, [], [], []], diff);
    }
    // The star field is made once: 28 stars of integer places and radii in [0.6, 2.2).
    const stars = await p.scope('SH_STARS');
    assert.equal(stars.length, 28);
    for (const [x, y, r] of stars) {
      assert.ok(Number.isInteger(x) && Number.isInteger(y) && x >= 0 && x < 360 && y >= 0 && y < 360);
      assert.ok(r >= 0.6 && r < 2.2);
    }
  });
});

test('held keys move the ship at 0.28 a ms; both held keep it still; it stops at 18 and 342', async () => {
  await withShooter(async (p) => {
    await startRun(p);
    const moves = [
      // [keys down, keys up before the frame, frame ms, want px]
      [['ArrowLeft'], [], 100, 152],
      [['ArrowRight'], [], 100, 152],
      [[], ['ArrowLeft'], 50, 166],
      [['a'], ['ArrowRight'], 1000, 18],
      [['D'], [], 10, 18],
      [[], ['a'], 2000, 342],
      [['ArrowLeft'], ['D'], 25, 335],
    ];
    for (const [down, up, dt, want] of moves) {
      for (const k of down) assert.equal(await key(p, 'keydown', { key: k }), true, k);
      for (const k of up) await key(p, 'keyup', { key: k });
      await frame(p, dt);
      assert.ok(Math.abs((await state(p)).px - want) < 1e-9, `${down}/${up}: ${(await state(p)).px} not ${want}`);
    }
    for (const k of ['x', 'ArrowUp', 'Enter']) assert.equal(await key(p, 'keydown', { key: k }), false, k);
  });
});

test('a key-up clears its flag by its key or by the physical key that set it, in every state', async () => {
  await withShooter(async (p) => {
    await startRun(p);
    const keys = async () => (await state(p)).keys;
    // The layout changed while the key was down: its release reports another key, same code.
    await key(p, 'keydown', { key: 'a', code: 'KeyA' });
    await key(p, 'keyup', { key: 'ф', code: 'KeyA' });
    assert.deepEqual(await keys(), { left: false, right: false });
    // Shift pressed while holding: the release says "D".
    await key(p, 'keydown', { key: 'd', code: 'KeyD' });
    await key(p, 'keyup', { key: 'D', code: 'KeyD' });
    assert.deepEqual(await keys(), { left: false, right: false });
    // Other releases, with a code or none, leave the flags alone.
    await key(p, 'keydown', { key: 'ArrowLeft', code: 'ArrowLeft' });
    await key(p, 'keydown', { key: 'd' });
    for (const init of [{ key: 'x', code: 'KeyX' }, { key: 'x' }, { key: 'ArrowUp', code: 'ArrowUp' }]) {
      await key(p, 'keyup', init);
    }
    assert.deepEqual(await keys(), { left: true, right: true });
    assert.equal(await key(p, 'keyup', { key: 'ArrowLeft', code: 'ArrowLeft' }), false, 'no default kept away');
    assert.deepEqual(await keys(), { left: false, right: true });

    // While paused a press does nothing and a release still clears.
    await p.page.keyboard.press('Space');
    assert.equal(await p.scope('runState'), 'paused');
    await key(p, 'keydown', { key: 'ArrowLeft', code: 'ArrowLeft' });
    await p.scope('SH.keys.right = true');
    await key(p, 'keyup', { key: 'd', code: 'KeyD' });
    assert.deepEqual(await keys(), { left: false, right: false });
  });
});

test('held keys are let go on pause, blur and the hidden event, so the ship never drifts on', async () => {
  const causes = [
    ['pause by Space', (p) => p.page.keyboard.press('Space')],
    ['pause by the button', (p) => p.page.click('#mainBtn')],
    ['blur', (p) => p.page.evaluate(() => window.dispatchEvent(new Event('blur')))],
    ['hidden event', (p) => p.page.evaluate(() => window.__fakeHost.emit('zuvo-hidden'))],
  ];
  await withShooter(async (p) => {
    for (const [name, cause] of causes) {
      await startRun(p);
      // Held through real key presses; the key-up is never seen by the page.
      await p.page.keyboard.down('ArrowLeft');
      await p.page.keyboard.down('d');
      assert.deepEqual((await state(p)).keys, { left: true, right: true }, name);
      await cause(p);
      assert.equal(await p.scope('runState'), 'paused', name);
      assert.deepEqual((await state(p)).keys, { left: false, right: false }, name);
      await p.page.keyboard.press('Space');
      await p.scope('cancelFrame()');
      await p.scope('SH.keys.right = false');
      await frame(p, 200);
      assert.equal((await state(p)).px, 180, `${name}: the ship stays`);
      await p.page.keyboard.up('ArrowLeft');
      await p.page.keyboard.up('d');
    }
    // Blur and the hidden event while paused or ready let go too.
    await p.scope("refreshForGame(); SH.keys.left = true; window.dispatchEvent(new Event('blur'))");
    assert.equal(await p.scope('SH.keys.left'), false);
    await p.scope('SH.keys.right = true');
    await p.page.evaluate(() => window.__fakeHost.emit('zuvo-hidden'));
    assert.equal(await p.scope('SH.keys.right'), false);
  }, { host: {} });
});

test('one shot per frame at most, from (px, 300) rising 0.42 a ms; a long frame drops the excess', async () => {
  await withShooter(async (p) => {
    await startRun(p);
    await p.scope('SH.px = 100');
    await frame(p, 219);
    assert.deepEqual((await state(p)).bullets, []);
    await frame(p, 1);
    let s = await state(p);
    assert.deepEqual([s.bullets.length, s.bullets[0].x, s.fireAcc], [1, 100, 0]);
    assert.ok(Math.abs(s.bullets[0].y - (300 - 0.42)) < 1e-9);
    // 500 ms, more than two intervals: one shot, and the timer starts again from 0.
    await p.scope('SH.bullets = []; SH.px = 200');
    await frame(p, 500);
    s = await state(p);
    assert.deepEqual([s.bullets.length, s.bullets[0].x, s.fireAcc], [1, 200, 0]);
    assert.ok(Math.abs(s.bullets[0].y - 90) < 1e-9);
    // Shots leave the top.
    await frame(p, 215);
    assert.deepEqual((await state(p)).bullets, [], 'a shot with y below 0 is removed');
  });
});

test('enemies come at the level\'s interval, down to the floor of 260 ms', async () => {
  const cases = [
    // [difficulty, level, interval]
    ['normal', 1, 950],
    ['normal', 2, 950 / 1.15],
    ['normal', 18, 950 / 3.55],
    ['normal', 19, 260],
    ['hard', 1, 580],
    ['hard', 9, 580 / 2.2],
    ['hard', 10, 260],
    ['easy', 1, 1500],
    ['easy', 32, 1500 / 5.65],
    ['easy', 33, 260],
    ['easy', 60, 260],
  ];
  await withShooter(async (p) => {
    for (const [diff, level, interval] of cases) {
      await startRun(p, diff);
      const name = `${diff} level ${level}`;
      assert.ok(Math.abs(await p.scope(`shSpawnInterval(${level})`) - interval) < 1e-9, name);
      await p.scope(`score = ${(level - 1) * 100}`);
      await frame(p, Math.ceil(interval) - 1);
      assert.equal((await state(p)).enemies.length, 0, name);
      await frame(p, 1);
      const s = await state(p);
      assert.deepEqual([s.enemies.length, s.spawnAcc, s.level], [1, 0, level], name);
    }
  });
});

test('a new enemy: its place, speed for the level, weaving from level 3', async () => {
  const cases = [
    // [difficulty, level, draws, want]
    ['normal', 1, [0.5, 0.25, 0.5], { x: 180, phase: 1.57, amp: 0, vy: 0.105 }],
    ['normal', 2, [0, 0, 1 - 2 ** -20], { x: 30, phase: 0, amp: 0, vy: (0.075 + (1 - 2 ** -20) * 0.06) * 1.11 }],
    ['normal', 3, [0.1, 0.5, 0.5, 0], { x: 60, phase: 3.14, amp: 23, vy: 0.075 * 1.22 }],
    ['hard', 6, [0.9, 0.1, 0, 0.5], { x: 300, phase: 0.628, amp: 14, vy: (0.1 + 0.045) * 1.55 }],
    ['easy', 11, [0.5, 0.5, 0.99, 0.5], { x: 180, phase: 3.14, amp: 14 + 0.99 * 18, vy: 0.07 * 2.1 }],
  ];
  await withShooter(async (p) => {
    for (const [diff, level, draws, want] of cases) {
      await startRun(p, diff);
      const e = await p.scope(withDraws(draws, `shSpawn(${level}); return SH.enemies[0];`));
      const name = `${diff} level ${level}`;
      assert.equal(e.y, -14, name);
      assert.equal(e.x0, e.x, name);
      for (const k of ['x', 'phase', 'amp', 'vy']) assert.ok(Math.abs(e[k] - want[k]) < 1e-9, `${name} ${k}: ${e[k]}`);
    }
    // Enemies already in the sky keep their speed when the level rises.
    await startRun(p);
    await p.scope("SH.enemies = [{ x: 100, x0: 100, phase: 0, amp: 0, y: 0, vy: 0.1 }]; score = 100");
    await p.scope("SH.spawnAcc = -1e9");
    await frame(p, 100);
    const s = await state(p);
    assert.ok(Math.abs(s.enemies[0].y - 10) < 1e-9);
    assert.equal(s.level, 2);
    assert.equal((await p.scope(HEADER))[1][0], '第 2 关');
  });
});

test('weaving enemies swing round their spawn x, kept within 18..342', async () => {
  await withShooter(async (p) => {
    await startRun(p);
    const got = await p.scope(`(() => {
      SH.spawnAcc = -1e9;
      SH.enemies = [
        { x: 100, x0: 100, phase: 0, amp: 20, y: 0, vy: 0.1 },
        { x: 25, x0: 25, phase: 4, amp: 30, y: 0, vy: 0.1 },
        { x: 330, x0: 330, phase: 1.2, amp: 30, y: 0, vy: 0.1 },
        { x: 50, x0: 60, phase: 1, amp: 0, y: 0, vy: 0.1 },
      ];
      shLoop(lastT + 100);
      cancelFrame();
      return SH.enemies.map((e) => [e.x, e.phase]);
    })()`);
    const want = [
      [100 + Math.sin(0.28) * 20, 0.28],
      [18, 4.28],
      [342, 1.48],
      [50, 1],
    ];
    got.forEach(([x, phase], i) => {
      assert.ok(Math.abs(x - want[i][0]) < 1e-9 && Math.abs(phase - want[i][1]) < 1e-9, `enemy ${i}: ${x}, ${phase}`);
    });
  });
});

test('enemies shoot from level 6, between y 30 and 220, with the chance 0.0008 a ms', async () => {
  const cases = [
    // [score, enemy y, the constant draw, frame ms, whether it fires]
    [500, 100, 0.0127, 16, true],
    [500, 100, 0.0129, 16, false],
    [490, 100, 0, 16, false],
    [500, 30, 0, 16, false],
    [500, 30.5, 0, 16, true],
    [500, 219.5, 0, 16, true],
    [500, 220, 0, 16, false],
    [900, 150, 0.079, 100, true],
  ];
  await withShooter(async (p) => {
    for (const [sc, y, draw, dt, fires] of cases) {
      await startRun(p);
      const got = await p.scope(`(() => {
        score = ${sc};
        SH.spawnAcc = -1e9;
        SH.enemies = [{ x: 120, x0: 120, phase: 0, amp: 0, y: ${y}, vy: 0 }];
        const real = Math.random;
        Math.random = () => ${draw};
        try { shLoop(lastT + ${dt}); } finally { Math.random = real; }
        cancelFrame();
        return SH.ebullets;
      })()`);
      const name = `score ${sc}, y ${y}, draw ${draw}`;
      if (!fires) {
        assert.deepEqual(got, [], name);
        continue;
      }
      const level = 1 + Math.floor(sc / 100);
      assert.equal(got.length, 1, name);
      assert.equal(got[0].x, 120, name);
      assert.ok(Math.abs(got[0].y - (y + 20)) < 1e-9, name);
      assert.ok(Math.abs(got[0].vy - (0.15 + level * 0.006)) < 1e-12, name);
    }
  });
});

test('a shot that meets an enemy downs it for 10 points; misses by the box pass by', async () => {
  const cases = [
    // [shot offset from the enemy's body centre (x, y), whether it hits]
    [[0, 0], true],
    [[13.9, 13.9], true],
    [[-13.9, -13.9], true],
    [[14, 0], false],
    [[0, 14], false],
    [[0, -14], false],
  ];
  await withShooter(async (p) => {
    for (const [[dx, dy], hits] of cases) {
      await startRun(p);
      // A frame of no time: nothing moves, the hit test alone decides.
      const s = await p.scope(`(() => {
        SH.spawnAcc = -1e9;
        SH.fireAcc = -1e9;
        score = 40;
        SH.enemies = [{ x: 150, x0: 150, phase: 0, amp: 0, y: 100, vy: 0 }];
        SH.bullets = [{ x: 150 + ${dx}, y: 108 + ${dy} }];
        shLoop(lastT);
        cancelFrame();
        return { e: SH.enemies.length, b: SH.bullets.length, score, hud: scoreEl.textContent };
      })()`);
      assert.deepEqual(s, hits ? { e: 0, b: 0, score: 50, hud: '50' } : { e: 1, b: 1, score: 40, hud: '40' }, `${dx},${dy}`);
    }
    // Two enemies on one shot: the shot is spent on the first tested (the last in the list).
    await startRun(p);
    const two = await p.scope(`(() => {
      SH.spawnAcc = -1e9;
      SH.fireAcc = -1e9;
      SH.enemies = [{ x: 150, x0: 150, phase: 0, amp: 0, y: 100, vy: 0, id: 'a' },
        { x: 152, x0: 152, phase: 0, amp: 0, y: 100, vy: 0, id: 'b' }];
      SH.bullets = [{ x: 150, y: 108 }];
      shLoop(lastT);
      cancelFrame();
      return [SH.enemies.map((e) => e.id), SH.bullets.length, score];
    })()`);
    assert.deepEqual(two, [['a'], 0, 10]);
  });
});

test('lives go to enemies crossing 330 without a word and to enemy shots with one; the last ends the run', async () => {
  for (const lang of ['zh', 'en']) {
    await withShooter(async (p) => {
      await p.scope(`applyLang('${lang}')`);
      await startRun(p);
      const crossing = `SH.spawnAcc = -1e9; SH.enemies = [{ x: 40, x0: 40, phase: 0, amp: 0, y: 329, vy: 0.1 }]; shLoop(lastT + 20); cancelFrame()`;
      await p.scope(`setMsg('-'); ${crossing}`);
      let s = await state(p);
      assert.deepEqual([s.lives, s.enemies, s.msg], [2, [], '-']);
      // An enemy shot that reaches the ship.
      await p.scope(`SH.px = 200; SH.ebullets = [{ x: 214, y: 290, vy: 0.2 }, { x: 260, y: 300, vy: 0.2 }]; shLoop(lastT + 40); cancelFrame()`);
      s = await state(p);
      assert.deepEqual([s.lives, s.ebullets.length, s.msg], [1, 1, lang === 'zh' ? '被击中！还剩 1 条命' : 'Hit! 1 lives left']);
      // A shot far below is gone; one past x ± 15 flies by.
      await p.scope(`SH.ebullets = [{ x: 215, y: 361, vy: 0.1 }, { x: 185, y: 320, vy: 0 }]; shLoop(lastT + 20); cancelFrame()`);
      s = await state(p);
      assert.deepEqual([s.lives, s.ebullets], [1, [{ x: 185, y: 320, vy: 0 }]]);

      // The last life, by an enemy crossing: the final scene is drawn, then the run ends.
      await p.scope(`score = 230; ctx.fillStyle = '#010203'; ctx.fillRect(0, 0, 360, 360); ${crossing}`);
      s = await state(p);
      assert.deepEqual([s.runState, s.lives, s.msg, await p.scope('raf')],
        ['over', 0, lang === 'zh' ? '被敌机突破啦！这局 230 分' : 'Overrun! Score 230', 0]);
      assert.notDeepEqual(await p.scope('Array.from(ctx.getImageData(180, 200, 1, 1).data.slice(0, 3))'), [1, 2, 3]);
      const header = await p.scope(HEADER);
      assert.deepEqual(header.map((h) => h[0]), lang === 'zh' ? ['❤ 0', '第 3 关', '分数 230'] : ['❤ 0', 'Lv.3', 'Score 230']);
      assert.equal(await p.scope("localStorage.getItem('zuvo_best_shooter_normal')"), '230');

      // The last life by an enemy shot: no hit text, the end text.
      await startRun(p, 'hard');
      await p.scope(`score = 20; SH.lives = 1; SH.ebullets = [{ x: 180, y: 300, vy: 0 }]; shLoop(lastT + 16)`);
      s = await state(p);
      assert.deepEqual([s.runState, s.lives, s.msg], ['over', 0, lang === 'zh' ? '被敌机突破啦！这局 20 分' : 'Overrun! Score 20']);
      // Keys while over do nothing.
      await key(p, 'keydown', { key: 'ArrowLeft' });
      assert.deepEqual((await state(p)).keys, { left: false, right: false });
    });
  }
});

test('a frame stamped before the clock counts no time', async () => {
  await withShooter(async (p) => {
    await startRun(p);
    await p.scope(`SH.keys.left = true; SH.fireAcc = 200; SH.spawnAcc = 900;
      SH.bullets = [{ x: 100, y: 200 }];
      SH.enemies = [{ x: 60 + Math.sin(1) * 20, x0: 60, phase: 1, amp: 20, y: 50, vy: 0.1 }]`);
    const before = await state(p);
    await p.scope('shLoop(lastT - 500); cancelFrame()');
    const s = await state(p);
    for (const k of ['px', 'fireAcc', 'spawnAcc', 'bullets', 'enemies']) assert.deepEqual(s[k], before[k], k);
    // The next frame measures from that stamp.
    await frame(p, 20);
    assert.equal((await state(p)).bullets.length, 2);
  });
});

test('the loop runs on unpaused time: pause and resume go on from the same place, no frames when idle', async () => {
  await withShooter(async (p) => {
    const frames = (await countFrames(p)).states;
    await p.page.clock.runFor(3000);
    assert.deepEqual(await frames(), [], 'ready');

    await startRun(p, 'normal', { hold: false });
    await p.page.keyboard.down('ArrowRight');
    await p.page.clock.runFor(500);
    let s = await state(p);
    assert.ok(s.px > 180 + 0.28 * 450 && s.px < 180 + 0.28 * 500, String(s.px));
    assert.equal(s.bullets.length, 2);
    assert.equal(s.enemies.length, 0);
    await p.page.keyboard.up('ArrowRight');
    await p.page.clock.runFor(300);
    await p.page.keyboard.press('Space');
    const atPause = await state(p);
    const requested = (await frames()).length;
    await p.page.clock.runFor(60000);
    assert.equal((await frames()).length, requested, 'no frame while paused');
    assert.deepEqual(await state(p), atPause);

    // The first enemy of the run comes 950 ms of unpaused time after the start.
    await p.page.keyboard.press('Space');
    await p.page.clock.runFor(950 - atPause.spawnAcc - 20);
    assert.equal((await state(p)).enemies.length, 0);
    await p.page.clock.runFor(40);
    assert.equal((await state(p)).enemies.length, 1);
    assert.ok((await frames()).every((f) => f === 'running'), 'frames only while running');

    // Left alone, enemies cross the bottom until the lives are gone.
    await p.page.clock.runFor(60000);
    assert.equal(await p.scope('runState'), 'over');
    const atEnd = (await frames()).length;
    await p.page.clock.runFor(5000);
    assert.equal((await frames()).length, atEnd, 'no frame when over');
  });
});

test('the best score is kept per difficulty', async () => {
  await withShooter(async (p) => {
    for (const [diff, sc] of [['easy', 70], ['hard', 150], ['easy', 40]]) {
      await startRun(p, diff);
      await p.scope(`score = ${sc}; SH.lives = 1; SH.spawnAcc = -1e9;
        SH.enemies = [{ x: 40, x0: 40, phase: 0, amp: 0, y: 331, vy: 0 }]; shLoop(lastT)`);
      assert.equal(await p.scope('runState'), 'over');
    }
    assert.deepEqual(await p.scope(`['easy', 'hard', 'normal'].map((d) =>
      localStorage.getItem('zuvo_best_shooter_' + d))`), ['70', '150', null]);
    await p.scope("setDiff('shooter', 'easy'); refreshForGame()");
    assert.equal(await p.scope('bestEl.textContent'), '70');
  });
});

test('the scene is drawn in the palette: stars, shots, enemies, enemy shots, the ship, the header', async () => {
  for (const [colorScheme, lang] of [['light', 'en'], ['dark', 'zh']]) {
    await withShooter(async (p) => {
      await p.scope(`applyLang('${lang}')`);
      await startRun(p);
      const px = await p.scope(`(() => {
        SH.px = 100;
        SH.bullets = [{ x: 250, y: 200 }];
        SH.enemies = [{ x: 200, x0: 200, phase: 0, amp: 0, y: 100, vy: 0 }];
        SH.ebullets = [{ x: 300, y: 250, vy: 0 }];
        score = 120;
        SH.level = 2;
        const texts = [];
        const real = ctx.fillText;
        ctx.fillText = function (s, x, y) { texts.push([s, ctx.font, ctx.fillStyle]); return real.apply(this, arguments); };
        try { shDraw(); } finally { ctx.fillText = real; }
        const at = (x, y) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3));
        return {
          texts,
          shot: at(250, 196),
          body: at(200 + 9, 100),
          eye: at(196, 111),
          beak: at(200, 107),
          eshot: at(301, 251),
          eshine: at(299, 249),
          hull: at(100, 304),
          wing: at(89, 331),
          cockpit: at(100, 314),
          pal: [PAL.bg, PAL.ink],
        };
      })()`);
      const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
      assert.equal(px.pal[0], colorScheme === 'dark' ? '#111827' : '#fdfaf3');
      assert.deepEqual(px.shot, rgb('#fbbf24'));
      assert.deepEqual(px.body, rgb('#ef4444'));
      assert.deepEqual(px.eye, rgb('#fecaca'));
      assert.deepEqual(px.beak, rgb('#b91c1c'));
      assert.deepEqual(px.eshot, rgb('#fb7185'));
      assert.deepEqual(px.eshine, rgb('#fecdd3'));
      assert.deepEqual(px.hull, rgb('#38bdf8'));
      assert.deepEqual(px.wing, rgb('#0ea5e9'));
      assert.deepEqual(px.cockpit, rgb('#fef08a'));
      const header = lang === 'en' ? ['❤ 3', 'Lv.2', 'Score 120'] : ['❤ 3', '第 2 关', '分数 120'];
      assert.deepEqual(px.texts, header.map((s) => [s, 'bold 17px sans-serif', px.pal[1]]));
    }, { colorScheme });
  }
  // The stars scroll down one unit every 30 ms of wall-clock time.
  await withShooter(async (p) => {
    const at = async () => p.scope(`(() => {
      const discs = [];
      const real = ctx.arc;
      ctx.arc = function (x, y, r) { discs.push([x, y, r]); return real.apply(this, arguments); };
      try { shDraw(); } finally { ctx.arc = real; }
      return [performance.now(), discs.slice(0, 28)];
    })()`);
    const [t0, a] = await at();
    await p.page.clock.runFor(300);
    const [t1, b] = await at();
    const stars = await p.scope('SH_STARS');
    a.forEach(([x, y, r], i) => {
      assert.deepEqual([x, r], [stars[i][0], stars[i][2]]);
      assert.ok(Math.abs(y - (stars[i][1] + t0 / 30) % 360) < 1e-6);
      assert.ok(Math.abs(b[i][1] - (stars[i][1] + t1 / 30) % 360) < 1e-6);
    });
    assert.ok(Math.abs(t1 - t0 - 300) < 1);
  });
});
