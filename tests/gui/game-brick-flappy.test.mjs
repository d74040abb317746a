// Brick breaker and the flapping bird in the real window: each starts by its own input, plays
// for a while on real frames, is photographed in both themes and languages, and pauses when
// the panic key hides the window, standing still until it is resumed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, sh, until, sleep, withPageApp } from './harness.mjs';
import { screenshots } from './lib-games.mjs';

before(() => desktop({ compositor: true }));
after(() => stopDesktop());

// A point of the canvas given in drawing units, in the window's coordinates.
async function canvasPoint(app, x, y) {
  return app.scope(`(() => { const b = cv.getBoundingClientRect();
    return [Math.round(b.left + ${x} * b.width / 360), Math.round(b.top + ${y} * b.height / 360)]; })()`);
}
async function pointer(app, x, y, ...then) {
  const [cx, cy] = await canvasPoint(app, x, y);
  await sh('xdotool', ['mousemove', '--window', await app.windowId(), String(cx), String(cy), ...then]);
}

// The window's first frames can take a while under a software renderer: the game starts once
// frames come.
const framesFlow = (app) => app.js('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return 1');
const goOn = (app) => app.scope('lastT = performance.now(); raf = requestAnimationFrame(loopRef)');

// The panic key hides the window and pauses; `still` reads the scene, which must not move
// while hidden or after showing again.
async function pauseOnPanicKey(app, still) {
  await sh('xdotool', ['key', 'alt+t']);
  await app.waitMapped(false);
  assert.deepEqual(await app.scope('[runState, running, paused, raf]'), ['paused', true, true, 0]);
  const at = await still();
  await sleep(600);
  await sh('xdotool', ['key', 'alt+t']);
  await app.waitMapped(true);
  await sleep(300);
  assert.equal(await app.scope('runState'), 'paused', 'showing again does not resume');
  assert.equal(await still(), at, 'nothing moved while paused');
}

test('brick breaker starts by a click, follows the mouse and pauses on the panic key', async () => {
  await withPageApp(async (app) => {
    await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
    await app.scope("switchGame('brick'); setDiff('brick', 'normal'); refreshForGame()");
    await framesFlow(app);
    const br = (src) => app.gameScope('brick', src);

    await pointer(app, 180, 200, 'click', '1');
    await until('the ball to be launched', async () => (await br('[runState, B.launched].join()')) === 'running,true');
    // A second of play, the paddle kept under the ball.
    const end = Date.now() + 1000;
    while (Date.now() < end) {
      await pointer(app, await br('Math.round(B.ball.x)'), 300);
      await sleep(80);
    }
    const s = await br('({ y: B.ball.y, pwd: B.pwdX + B.pwdW / 2, x: B.ball.x, state: runState })');
    assert.equal(s.state, 'running');
    assert.ok(s.y < 300, `the ball flew up (y ${s.y})`);
    assert.ok(Math.abs(s.pwd - s.x) < 80, `the paddle followed the pointer (${s.pwd} for a ball at ${s.x})`);

    await screenshots(app, 'brick', { hold: true });
    await goOn(app);
    await pauseOnPanicKey(app, () => br('JSON.stringify(B.ball) + score'));
    assert.deepEqual(app.consoleProblems(), []);
  });
});

test('the bird starts on Space, flies between pipes on real frames and pauses on the panic key', async () => {
  await withPageApp(async (app) => {
    await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
    await app.scope("switchGame('flappy'); setDiff('flappy', 'easy'); refreshForGame()");
    await framesFlow(app);
    const fl = (src) => app.gameScope('flappy', src);
    assert.doesNotMatch(await app.scope('keysHint.textContent'), /空格暂停|Space pause/);

    await sh('xdotool', ['key', 'space']);
    await until('the run to start', async () => (await app.scope('runState')) === 'running');
    assert.ok((await fl('FL.birdVy')) >= 0, 'the first press does not flap: the bird falls from rest');
    // Flap whenever the bird sinks below the middle, until the first pipe is well on screen.
    let flaps = 0;
    const end = Date.now() + 8000;
    while (Date.now() < end) {
      const b = await fl('({ y: FL.birdY, vy: FL.birdVy, pipe: FL.pipes.length ? FL.pipes[0].x : 999, state: runState })');
      assert.equal(b.state, 'running', `the bird is still flying after ${flaps} flaps`);
      if (b.pipe < 250) break;
      if (b.y > 190 && b.vy > 0) {
        await sh('xdotool', ['key', 'space']);
        flaps++;
      }
      await sleep(30);
    }
    assert.ok(flaps >= 3, `${flaps} flaps`);
    assert.ok((await fl('FL.pipes.length')) >= 1, 'a pipe came in');

    await screenshots(app, 'flappy', { hold: true });
    // A flap as the scene goes on again, so the bird is still in the air when the key lands.
    await goOn(app);
    await sh('xdotool', ['key', 'space']);
    await pauseOnPanicKey(app, () => fl('JSON.stringify([FL.birdY, FL.birdVy, FL.pipes, FL.spawnTimer])'));
    // Space does not resume this game; the main button does.
    await sh('xdotool', ['key', 'space']);
    await sleep(200);
    assert.equal(await app.scope('runState'), 'paused');
    await app.js("document.getElementById('mainBtn').click(); return 1");
    assert.equal(await app.scope('runState'), 'running');
    assert.deepEqual(app.consoleProblems(), []);
  });
});
