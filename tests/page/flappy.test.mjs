// The flapping bird on the assembled page: flap inputs in every run state, falling, ground
// and ceiling, pipes and points, levels, sway on hard, pause and resume, bests, drawing and
// both languages. Frames are driven by hand with chosen stamps; the loop under a controlled clock.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser } from './harness.mjs';
import { withGame, canvasAt, near, countFrames, drawnTexts, pixelSource } from './game-page.mjs';

after(closeBrowser);

const withBird = (fn, opts) => withGame('flappy', 20270113, fn, opts);

const ready = (p, diff = 'normal') => p.scope(`setDiff('flappy', '${diff}'); refreshForGame()`);

// A run with its loop held: frames come only from frame(p, dt).
async function run(p, diff = 'normal') {
  await ready(p, diff);
  await p.scope('startGame(); cancelFrame()');
}
// Stamps from 0, so that a frame's time is exactly the one given.
const frame = (p, dt) => p.scope(`lastT = 0; flLoop(${dt}); cancelFrame()`);

const state = (p) => p.scope(`JSON.parse(JSON.stringify({ y: FL.birdY, vy: FL.birdVy, pipes: FL.pipes,
  timer: FL.spawnTimer, score, runState, msg: msgEl.textContent, shown: scoreEl.textContent }))`);

// A key as the platform delivers it: its default prevented or not.
const key = (p, init) => p.scope(`(() => {
  const e = new KeyboardEvent('keydown', Object.assign({ bubbles: true, cancelable: true }, ${JSON.stringify(init)}));
  document.dispatchEvent(e);
  return e.defaultPrevented;
})()`);
const SPACE = { key: ' ', code: 'Space' };


test('the first flap starts a run and does not flap; the next one flaps, from ready and after a run end', async () => {
  const inputs = [
    ['Space', (p) => p.page.keyboard.press('Space')],
    ['w', (p) => p.page.keyboard.press('w')],
    ['W', (p) => key(p, { key: 'W', code: 'KeyW' })],
    ['ArrowUp', (p) => p.page.keyboard.press('ArrowUp')],
    ['left button', async (p) => { const [x, y] = await canvasAt(p, 180, 180); await p.page.mouse.click(x, y); }],
    ['right button', async (p) => { const [x, y] = await canvasAt(p, 180, 180); await p.page.mouse.click(x, y, { button: 'right' }); }],
  ];
  await withBird(async (p) => {
    for (const [name, input] of inputs) {
      for (const from of ['ready', 'over']) {
        await ready(p);
        assert.equal(await p.scope('msgEl.textContent'), '点「开始」，按空格或点击起飞');
        if (from === 'over') await p.scope("startGame(); cancelFrame(); FL.birdY = 400; flLoop(lastT + 16.7)");
        assert.equal(await p.scope('runState'), from, name);
        await input(p);
        let s = await state(p);
        assert.deepEqual([s.runState, s.y, s.vy, s.pipes, s.score, s.msg], ['running', 180, 0, [], 0, '按空格/点击起飞，穿过水管'], `${name} from ${from}`);
        assert.notEqual(await p.scope('raf'), 0, `${name}: the loop runs`);
        await p.scope('cancelFrame(); FL.birdVy = 4.5');
        await input(p);
        await input(p);
        s = await state(p);
        assert.deepEqual([s.runState, s.vy, s.y], ['running', -6.2, 180], `${name}: flaps`);
      }
    }
  });
});

test('unflapped, the bird reaches the ground in the 26th frame unit; above 14 is the ceiling', async () => {
  await withBird(async (p) => {
    await run(p);
    for (let i = 1; i <= 25; i++) await frame(p, 16.7);
    let s = await state(p);
    near(s.y, 180 + 0.42 * 25 * 26 / 2, 'after 25 frames');
    assert.equal(s.runState, 'running');
    await frame(p, 16.7);
    s = await state(p);
    assert.deepEqual([s.runState, s.msg], ['over', '撞地/撞顶啦！这局 0 分']);
    assert.equal(await p.scope('raf'), 0);

    // Flapping from near the top: 14.22 is still in, the next frame is out.
    await run(p);
    await p.scope('score = 4; FL.birdY = 20; flFlap()');
    await frame(p, 16.7);
    near((await state(p)).y, 20 - 6.2 + 0.42, 'one frame up');
    await frame(p, 16.7);
    s = await state(p);
    assert.deepEqual([s.runState, s.msg], ['over', '撞地/撞顶啦！这局 4 分']);
    // The scene is drawn before the run ends: the bird shows where it crashed.
    assert.equal(await p.scope(`Array.from(ctx.getImageData(100, Math.round(FL.birdY) + 2, 1, 1).data.slice(0, 3)).join()`), '251,191,36');
  });
});

test('a pipe comes once more time than the interval has passed, and moves in that frame', async () => {
  await withBird(async (p) => {
    await run(p);
    await p.scope('Math.random = () => 0.5');
    await p.scope('FL.spawnTimer = 1584');
    await frame(p, 16);
    let s = await state(p);
    assert.deepEqual([s.pipes.length, s.timer], [0, 1600], 'not before the interval is exceeded');
    await frame(p, 1);
    s = await state(p);
    assert.equal(s.timer, 0);
    assert.equal(s.pipes.length, 1);
    const [pipe] = s.pipes;
    near(pipe.x, 360 - 2.5 / 16.7, 'x');
    assert.deepEqual([pipe.gapTop, pipe.base, pipe.gap, pipe.phase, pipe.osc, pipe.passed], [130, 130, 118, 3.14, 0, false]);
  });
});

test('a pipe scores once, in the frame its right edge passes left of x 90; newest pipes first', async () => {
  await withBird(async (p) => {
    await run(p);
    const open = (x) => `{ x: ${x}, gapTop: 0, gap: 360, base: 0, phase: 0, osc: 0, passed: false }`;
    // Bird held still: the frame's gravity cancels its speed.
    const still = 'FL.birdY = 180; FL.birdVy = -0.42;';
    await p.scope(`FL.pipes = [${open(38.5)}]; ${still}`);
    await frame(p, 16.7);
    let s = await state(p);
    assert.deepEqual([s.pipes[0].x, s.pipes[0].passed, s.score], [36, false, 0]);
    await p.scope(still);
    await frame(p, 16.7);
    s = await state(p);
    assert.deepEqual([s.pipes[0].x, s.pipes[0].passed, s.score, s.shown], [33.5, true, 1, '1']);
    for (let i = 0; i < 40; i++) {
      await p.scope(still);
      await frame(p, 16.7);
    }
    s = await state(p);
    assert.deepEqual([s.score, s.pipes.length], [1, 0], 'scored once, then left the screen');

    // A crash on the newest pipe ends the frame before the older ones move.
    await p.scope(`score = 3; FL.pipes = [${open(250)}, { x: 82.5, gapTop: 200, gap: 100, base: 200, phase: 0, osc: 0, passed: false }]; ${still}`);
    await frame(p, 16.7);
    s = await state(p);
    assert.deepEqual([s.runState, s.msg, s.pipes[0].x, s.pipes[1].x], ['over', '撞到水管啦！这局 3 分', 250, 80]);
  });
});

test('the hit box: 15 to either side, 12 above and below the bird', async () => {
  const cases = [
    // [pipe x after the move, gap top, gap, crash]
    [105, 100, 120, false],
    [104.5, 100, 120, false],
    [104.5, 170, 120, true],
    [104.5, 168, 120, false],
    [104.5, 60, 130, true],
    [104.5, 60, 132, false],
    [21.5, 170, 120, true],
    [21, 170, 120, false],
  ];
  await withBird(async (p) => {
    for (const [x, top, gap, crash] of cases) {
      await run(p);
      await p.scope(`FL.birdVy = -0.42; FL.pipes = [{ x: ${x + 2.5}, gapTop: ${top}, gap: ${gap}, base: ${top}, phase: 0, osc: 0, passed: true }]`);
      await frame(p, 16.7);
      assert.equal(await p.scope('runState'), crash ? 'over' : 'running', `pipe at ${x}, gap ${top}..${top + gap}`);
    }
  });
});

test('every 5 points a level: narrower gaps, faster pipes, shorter intervals, down to their floors', async () => {
  const cases = [
    // [difficulty, level, gap, speed, interval]
    ['normal', 1, 118, 2.5, 1600],
    ['normal', 2, 114, 2.64, 1528],
    ['normal', 11, 78, 3.9, 880],
    ['normal', 12, 74, 4.04, 820],
    ['normal', 14, 66, 4.32, 820],
    ['normal', 15, 64, 4.46, 820],
    ['normal', 20, 64, 5.16, 820],
    ['easy', 17, 81, 1.9 + 16 * 0.14, 848],
    ['easy', 18, 77, 1.9 + 17 * 0.14, 820],
    ['easy', 19, 74, 1.9 + 18 * 0.14, 820],
    ['hard', 7, 66, 3.2 + 6 * 0.14, 868],
    ['hard', 8, 62, 3.2 + 7 * 0.14, 820],
    ['hard', 9, 58, 3.2 + 8 * 0.14, 820],
    ['hard', 10, 54, 3.2 + 9 * 0.14, 820],
  ];
  await withBird(async (p) => {
    for (const [diff, level, gap, speed, every] of cases) {
      await run(p, diff);
      const what = `${diff} level ${level}`;
      const got = await p.scope(`(() => {
        score = ${(level - 1) * 5};
        const out = { level: flLevel() };
        FL.spawnTimer = ${every} - 1;
        flLoop(lastT + 1);
        out.early = FL.pipes.length;
        flLoop(lastT + 1);
        out.pipe = FL.pipes[0] && { x: FL.pipes[0].x, gap: FL.pipes[0].gap };
        cancelFrame();
        return out;
      })()`);
      assert.deepEqual([got.level, got.early, got.pipe && got.pipe.gap], [level, 0, gap], what);
      near(got.pipe.x, 360 - speed / 16.7, `${what}: speed`);
    }
    // The caption follows the score.
    await run(p);
    const captions = await p.scope(`[4, 5, 14, 15].map((s) => {
      score = s;
      return ${drawnTexts('flDraw()', true)}[1];
    })`);
    assert.deepEqual(captions, ['第 1 关', '第 2 关', '第 3 关', '第 4 关']);
  });
});

test('on hard, pipes made from 10 points on sway by up to 22 within their limits; still ones stay', async () => {
  await withBird(async (p) => {
    const spawned = async (diff, points) => {
      await run(p, diff);
      return p.scope(`score = ${points}; FL.spawnTimer = 5000; flLoop(lastT + 1); cancelFrame(); FL.pipes[0].osc`);
    };
    assert.equal(await spawned('hard', 9), 0);
    assert.equal(await spawned('hard', 10), 22);
    assert.equal(await spawned('normal', 10), 0);
    assert.equal(await spawned('easy', 30), 0);

    await run(p, 'hard');
    const got = await p.scope(`(() => {
      const out = [];
      FL.pipes = [
        { x: 300, gapTop: 100, gap: 80, base: 100, phase: 0, osc: 22, passed: true },
        { x: 250, gapTop: 40, gap: 80, base: 40, phase: -Math.PI / 2 - 0.0018 * 10, osc: 22, passed: true },
        { x: 200, gapTop: 200, gap: 80, base: 200, phase: Math.PI / 2 - 0.0018 * 10, osc: 22, passed: true },
        { x: 150, gapTop: 60, gap: 80, base: 60, phase: 1, osc: 0, passed: true },
      ];
      FL.birdVy = 0;
      flLoop(lastT + 10);
      cancelFrame();
      return FL.pipes.map((q) => [q.gapTop, q.phase]);
    })()`);
    near(got[0][1], 0.018, 'phase by 0.0018 per ms');
    near(got[0][0], 100 + Math.sin(0.018) * 22, 'gap top from its base');
    assert.equal(got[1][0], 34, 'held at 34');
    assert.equal(got[2][0], 360 - 80 - 70, 'held at 360 - gap - 70');
    assert.deepEqual(got[3], [60, 1], 'a still pipe keeps its gap and phase');
  });
});

test('while paused no input flaps and no frame comes; the main button resumes where it stopped', async () => {
  await withBird(async (p) => {
    const { count: frames, allRunning } = await countFrames(p);
    await ready(p);
    await p.page.clock.runFor(2000);
    assert.equal(await frames(), 0, 'ready');

    await p.page.keyboard.press('Space');
    await p.page.clock.runFor(200);
    // Space while running flaps; it never pauses this game.
    await p.page.keyboard.press('Space');
    assert.deepEqual(await p.scope('[runState, FL.birdVy]'), ['running', -6.2]);
    await p.page.clock.runFor(100);
    await p.page.click('#mainBtn');
    assert.equal(await p.scope('runState'), 'paused');
    const at = await state(p);
    const requested = await frames();
    const [x, y] = await canvasAt(p, 180, 180);
    for (const k of ['Space', 'w', 'ArrowUp']) await p.page.keyboard.press(k);
    await p.page.mouse.click(x, y);
    await p.page.mouse.click(x, y, { button: 'right' });
    await p.page.clock.runFor(30000);
    assert.equal(await frames(), requested, 'no frame while paused');
    assert.deepEqual(await state(p), at, 'nothing moved, nothing flapped');
    assert.equal(await p.scope('Array.from(ctx.getImageData(60, 130, 1, 1).data).join()'), '255,255,255,255', 'the card');

    await p.page.click('#mainBtn');
    const resumed = await state(p);
    assert.deepEqual([resumed.runState, resumed.y, resumed.vy, resumed.timer, resumed.msg], ['running', at.y, at.vy, at.timer, '继续游戏中']);
    // The first frame after resuming counts its own time only.
    await p.page.clock.runFor(17);
    assert.ok((await state(p)).y - at.y < 10, 'one frame of motion');

    // Left alone the bird falls to the ground: the run ends and the frames stop.
    await p.page.clock.runFor(3000);
    assert.equal(await p.scope('runState'), 'over');
    const atEnd = await frames();
    await p.page.clock.runFor(5000);
    assert.equal(await frames(), atEnd, 'no frame when over');
    assert.ok(await allRunning());
  });
});

test('a held Space repeating through a crash starts no run; a new press does', async () => {
  await withBird(async (p) => {
    await ready(p);
    assert.equal(await key(p, { ...SPACE, repeat: true }), true);
    assert.equal(await p.scope('runState'), 'ready', 'a repeat starts nothing from ready');
    await key(p, SPACE);
    await p.scope('cancelFrame(); FL.birdVy = 3');
    // While the run goes on, repeats flap as presses do.
    await key(p, { ...SPACE, repeat: true });
    assert.equal(await p.scope('FL.birdVy'), -6.2);
    await p.scope('FL.birdY = 317; FL.birdVy = 3; flLoop(lastT + 16.7)');
    assert.equal(await p.scope('runState'), 'over');
    for (const k of [SPACE, { key: 'w', code: 'KeyW' }, { key: 'ArrowUp', code: 'ArrowUp' }]) {
      assert.equal(await key(p, { ...k, repeat: true }), true);
    }
    assert.deepEqual(await p.scope('[runState, msgEl.textContent]'), ['over', '撞地/撞顶啦！这局 0 分']);
    await key(p, SPACE);
    assert.equal(await p.scope('runState'), 'running');
  });
});

test('the right button opens no menu over the bird; elsewhere the menu stays', async () => {
  await withBird(async (p) => {
    await p.scope(`window.__menus = [];
      document.addEventListener('contextmenu', (e) => { window.__menus.push(e.defaultPrevented); e.preventDefault(); });`);
    const [x, y] = await canvasAt(p, 180, 180);
    await p.page.mouse.click(x, y, { button: 'right' });
    assert.equal(await p.scope('runState'), 'running');
    await p.scope("switchGame('snake')");
    await p.page.mouse.click(x, y, { button: 'right' });
    assert.deepEqual(await p.page.evaluate(() => window.__menus), [true, false]);
  });
});

test('a frame stamped before the last one moves nothing and runs no timer backwards', async () => {
  await withBird(async (p) => {
    await run(p, 'hard');
    await p.scope(`score = 12; FL.birdY = 150; FL.birdVy = 2; FL.spawnTimer = 500;
      FL.pipes = [{ x: 200, gapTop: 100 + Math.sin(1) * 22, gap: 80, base: 100, phase: 1, osc: 22, passed: false }]`);
    const before = await state(p);
    await frame(p, -40);
    const after_ = await state(p);
    assert.deepEqual(after_, before);
    assert.equal(await p.scope('runState'), 'running');
  });
});

test('other keys do nothing in this game; R restarts from any state', async () => {
  await withBird(async (p) => {
    await ready(p);
    for (const k of [{ key: 'ArrowDown', code: 'ArrowDown' }, { key: 'Enter', code: 'Enter' }, { key: 'a', code: 'KeyA' }, { key: 'ArrowLeft', code: 'ArrowLeft' }]) {
      assert.equal(await key(p, k), false, k.key);
    }
    assert.equal(await p.scope('runState'), 'ready');
    await run(p);
    await p.scope('FL.birdY = 100; FL.birdVy = 1');
    assert.equal(await key(p, { key: 'ArrowDown', code: 'ArrowDown' }), false);
    assert.equal(await p.scope('FL.birdVy'), 1);
    await p.scope("score = 7; FL.pipes = [{ x: 200, gapTop: 100, gap: 80, base: 100, phase: 0, osc: 0, passed: false }]");
    for (const setup of ['', "pauseGame()", "gameOver('x')"]) {
      await p.scope(setup || '0');
      await p.page.keyboard.press('r');
      const s = await state(p);
      assert.deepEqual([s.runState, s.y, s.vy, s.pipes, s.score, s.timer, s.msg],
        ['running', 180, 0, [], 0, 0, '按空格/点击起飞，穿过水管'], setup || 'running');
      await p.scope('cancelFrame(); score = 7');
    }
  });
});

test('bests are kept per difficulty', async () => {
  await withBird(async (p) => {
    const end = (diff, points) => p.scope(`setDiff('flappy', '${diff}'); refreshForGame(); startGame(); cancelFrame();
      score = ${points}; FL.birdY = 10; flLoop(lastT + 16.7); runState`);
    assert.equal(await end('hard', 12), 'over');
    await end('normal', 7);
    await end('hard', 5);
    assert.deepEqual(await p.scope(`['easy', 'normal', 'hard'].map((d) => localStorage.getItem('zuvo_best_flappy_' + d))`), [null, '7', '12']);
    assert.equal(await p.scope('bestEl.textContent'), '12');
  });
});

test('the scene in both themes and both languages', async () => {
  for (const [colorScheme, lang] of [['light', 'zh'], ['dark', 'en']]) {
    await withBird(async (p) => {
      await p.scope(`applyLang('${lang}')`);
      await run(p);
      const got = await p.scope(`(() => {
        score = 3;
        FL.pipes = [{ x: 250, gapTop: 100, gap: 120, base: 100, phase: 0, osc: 0, passed: false }];
        const texts = ${drawnTexts('flDraw()')};
        const at = ${pixelSource};
        return { texts, bg: at(180, 250), pipe: at(280, 50), low: at(280, 300), gap: at(280, 160), strip: at(257, 50),
          ground: at(180, 345), body: at(100, 188), eye: at(93, 176), pupil: at(98, 176), beak: at(108, 183),
          pal: [PAL.bg, PAL.ink] };
      })()`);
      assert.deepEqual([got.bg, got.pipe, got.low, got.gap, got.body, got.eye, got.pupil, got.beak],
        [got.pal[0], '#22c55e', '#22c55e', got.pal[0], '#fbbf24', '#ffffff', '#111827', '#f97316'], colorScheme);
      assert.notEqual(got.strip, '#22c55e', 'the highlight strip');
      assert.notEqual(got.ground, got.pal[0], 'the ground');
      assert.deepEqual(got.texts, [
        [lang === 'en' ? 'Score 3' : '分数 3', 180, 28, 'bold 18px sans-serif', got.pal[1], 'center'],
        [lang === 'en' ? 'Lv.1' : '第 1 关', 12, 26, 'bold 15px sans-serif', got.pal[1], 'left'],
      ]);
      if (lang === 'en') {
        assert.equal(await p.scope('msgEl.textContent'), 'Space/click to flap through pipes');
        assert.equal(await p.scope('keysHint.textContent'), 'Space / Click flapAlt+T Hide/Show · R restart');
        await p.scope("FL.pipes[0].x = 82.5; FL.pipes[0].gapTop = 250; FL.birdVy = -0.42; flLoop(lastT + 16.7)");
        assert.equal(await p.scope('msgEl.textContent'), 'Hit a pipe! Score 3');
        await p.scope('startGame(); cancelFrame(); score = 2; FL.birdY = 330; flLoop(lastT + 16.7)');
        assert.equal(await p.scope('msgEl.textContent'), 'Crashed! Score 2');
        await p.scope('refreshForGame()');
        assert.equal(await p.scope('msgEl.textContent'), 'Press Start, Space or click to flap');
      }
      assert.equal(got.pal[0], colorScheme === 'dark' ? '#111827' : '#fdfaf3');
    }, { colorScheme });
  }
});
