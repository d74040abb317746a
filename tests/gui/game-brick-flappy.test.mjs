// Brick breaker and the flapping bird in the real window: each starts by its own input, plays
// for a while on real frames, is photographed in both themes and languages, and pauses when
// the panic key hides the window, standing still until it is resumed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, sh, until, sleep, withPageApp } from './harness.mjs';
import { screenshots, panicPause } from './lib-games.mjs';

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
    await panicPause(app, 'brick', 'JSON.stringify(B.ball) + score');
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
    // Flap whenever the bird sinks below the middle, until the first pipe is well on screen. The
    // pilot runs in the page and presses Space through the page's own key routing: a pilot
    // outside, a process start per key, comes too late on a loaded machine.
    await fl(`window.__flaps = 0; window.__pilot = setInterval(() => {
      if (FL.birdY > 190 && FL.birdVy > 0) {
        document.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', code: 'Space', bubbles: true, cancelable: true }));
        window.__flaps++;
      }
    }, 15)`);
    await until('the first pipe well on screen', async () => {
      const b = await fl('({ pipe: FL.pipes.length ? FL.pipes[0].x : 999, state: runState })');
      assert.equal(b.state, 'running', 'the bird is still flying');
      return b.pipe < 250;
    });
    const flaps = await fl('clearInterval(window.__pilot), window.__flaps');
    assert.ok(flaps >= 3, `${flaps} flaps`);
    assert.ok((await fl('FL.pipes.length')) >= 1, 'a pipe came in');

    await screenshots(app, 'flappy', { hold: true });
    // A flap as the scene goes on again, so the bird is still in the air when the key lands.
    await goOn(app);
    await sh('xdotool', ['key', 'space']);
    await panicPause(app, 'flappy', 'JSON.stringify([FL.birdY, FL.birdVy, FL.pipes, FL.spawnTimer])');
    // Space does not resume this game; the main button does.
    await sh('xdotool', ['key', 'space']);
    await sleep(200);
    assert.equal(await app.scope('runState'), 'paused');
    await app.js("document.getElementById('mainBtn').click(); return 1");
    assert.equal(await app.scope('runState'), 'running');
    assert.deepEqual(app.consoleProblems(), []);
  });
});
