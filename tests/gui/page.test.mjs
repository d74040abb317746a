// The page in the real window: start-up, pause on the panic key, the settings dialog
// driving the host for real, and screenshots of both themes in both languages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { desktop, stopDesktop, makeHome, sh, until, ROOT, holdKey, checkOpacityRoundTrip, withApp, sleep, startPage, withPageApp, screenshotWindow, descendants } from './harness.mjs';

const SHOTS = path.join(ROOT, 'build/screenshots');

before(() => desktop({ compositor: true }));
after(() => stopDesktop());

const withPage = withPageApp;

// The same user action as a click, through the page.
const click = (app, id) => app.js(`document.getElementById(${JSON.stringify(id)}).click(); return 1`);
const change = (app, id, value) => app.js(`const el = document.getElementById(${JSON.stringify(id)});
  if (typeof ${JSON.stringify(value)} === 'boolean') el.checked = ${JSON.stringify(value)}; else el.value = ${JSON.stringify(value)};
  el.dispatchEvent(new Event('change')); return 1`);

test('the page boots, names the window, and the panic key pauses a running Snake', async () => {
  await withPage(async (app, home) => {
    assert.match(await app.xprop('_NET_WM_NAME'), /"Nubrik"/);
    assert.equal(await app.scope('game'), 'snake');
    assert.equal(await app.scope('runState'), 'ready');
    await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
    await sh('xdotool', ['key', 'space']);
    await until('Snake to run', async () => (await app.scope('runState')) === 'running');
    const before = await app.gameScope('snake', 'S.snake.length + ":" + JSON.stringify(S.snake[0])');
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(false);
    assert.deepEqual(await app.scope('[runState, running, paused]'), ['paused', true, true]);
    await new Promise((r) => setTimeout(r, 600));  // several steps' worth of time
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(true);
    // Showing again does not resume; the snake has not moved while hidden.
    assert.equal(await app.scope('runState'), 'paused');
    assert.equal(await app.gameScope('snake', 'S.snake.length + ":" + JSON.stringify(S.snake[0])'), before);
    assert.deepEqual(app.consoleProblems(), []);
  });
});

test('with mouse-leave hiding on, moving the pointer out pauses the run and hides the window', async () => {
  const home = makeHome();
  let app = await startPage(home);
  try {
    await app.js(`localStorage.setItem('nubrik_mouse_hide', '1'); localStorage.setItem('nubrik_mouse_delay', '300'); return 1`);
    await app.stop();
    app = await startPage(home);
    assert.deepEqual(await app.scope('[MOUSE_HIDE, MOUSE_DELAY]'), [true, 300]);
    const id = await app.windowId();
    await sh('xdotool', ['windowactivate', '--sync', id]);
    // The pointer must be seen inside before leaving counts; under load the first motion
    // can come before the page listens, so move until it is seen.
    await app.js(`window.__pointerIn = false; document.addEventListener('mousemove', () => { window.__pointerIn = true; }); return 1`);
    let step = 0;
    await until('the page to see the pointer', async () => {
      step++;
      await sh('xdotool', ['mousemove', '--window', id, String(140 + (step % 2) * 10), '200']);
      await sleep(100);
      return app.js('return window.__pointerIn');
    });
    await sh('xdotool', ['key', 'space']);
    await until('Snake to run', async () => (await app.scope('runState')) === 'running');
    await sh('xdotool', ['mousemove', '--window', id, '--', '-60', '200']);
    await until('the run to pause', async () => (await app.scope('runState')) === 'paused');
    await app.waitMapped(false);
  } finally {
    await app.stop();
    home.remove();
  }
});

test('the settings dialog moves the panic key and sets the two window settings for real', async () => {
  const home = makeHome();
  let app = await startPage(home);
  const other = await holdKey('Alt+M');
  try {
    await click(app, 'gearBtn');
    assert.equal(await app.scope('openOverlay'), 'settingsMask');
    await change(app, 'setPanic', 'Alt+Q');
    await until('the new key to be stored', () => home.readSettings()?.includes('"Alt+Q"'));
    await until('the note', async () => (await app.js('return setPanicNote.textContent')).endsWith('Alt+Q'));
    const taker = await holdKey('Alt+T');
    assert.match(taker.output(), /registered Alt\+T/, 'the host let go of Alt+T');
    await taker.release();

    // A key another program holds: the selector goes back and the host's error shows.
    await change(app, 'setPanic', 'Alt+M');
    await until('the failure note', async () => /register failed: /.test(await app.js('return setPanicNote.textContent')));
    assert.equal(await app.js('return setPanic.value'), 'Alt+Q');
    assert.equal(JSON.parse(home.readSettings()).panic_key, 'Alt+Q');

    await change(app, 'setTop', true);
    await until('keep-above', async () => (await app.xprop('_NET_WM_STATE')).includes('_NET_WM_STATE_ABOVE'));
    await change(app, 'setMin', true);
    await until('start hidden stored', () => JSON.parse(home.readSettings() || '{}').start_minimized === true);
    assert.deepEqual(JSON.parse(home.readSettings()), { always_on_top: true, panic_key: 'Alt+Q', start_minimized: true });

    // The next start begins hidden, on top, and answers the new key.
    await app.stop();
    app = await startPage(home);
    await app.waitMapped(false);
    await sh('xdotool', ['key', 'alt+q']);
    await app.waitMapped(true);
    await until('keep-above after the restart', async () => (await app.xprop('_NET_WM_STATE')).includes('_NET_WM_STATE_ABOVE'));
  } finally {
    await other.release();
    await app.stop();
    home.remove();
  }
});

test('with a compositor the window has an alpha channel, its translucent pixels are premultiplied, and repaints do not drift', async () => {
  await withPage(async (app, home) => {
    assert.match(await sh('xwininfo', ['-id', await app.windowId()]), /Depth: 32/);
    await checkOpacityRoundTrip(app, assert, [0, 0, 0]);  // read premultiplied
  });
});

// The environment of the application's web process, as name -> value.
async function webProcessEnv(app) {
  for (const pid of await descendants(app.child.pid)) {
    try {
      if (!/WebKitWebProcess/.test(readFileSync(`/proc/${pid}/cmdline`, 'utf8'))) continue;
      return Object.fromEntries(readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').filter(Boolean)
        .map((e) => [e.slice(0, e.indexOf('=')), e.slice(e.indexOf('=') + 1)]));
    } catch {
      // ended meanwhile
    }
  }
  throw new Error('no web process');
}

test('with a compositor the web process paints on the CPU, unless the user set otherwise', async () => {
  for (const [given, seen] of [[undefined, '1'], ['0', '0']]) {
    const env = given === undefined ? {} : { WEBKIT_SKIA_ENABLE_CPU_RENDERING: given };
    if (given === undefined) delete process.env.WEBKIT_SKIA_ENABLE_CPU_RENDERING;
    await withApp(undefined, async (app) => {
      assert.equal((await webProcessEnv(app)).WEBKIT_SKIA_ENABLE_CPU_RENDERING, seen, `given ${given}`);
    }, { env });
  }
});

test('screenshots of the light and dark themes in both languages', async () => {
  mkdirSync(SHOTS, { recursive: true });
  const home = makeHome();
  let app = await startPage(home);
  try {
    for (const theme of ['light', 'dark']) {
      for (const lang of ['zh', 'en']) {
        await app.js(`localStorage.setItem('nubrik_theme', '${theme}'); localStorage.setItem('nubrik_lang', '${lang}'); return 1`);
        await app.stop();
        app = await startPage(home);
        assert.equal(await app.scope('LANG'), lang);
        await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
        await until('the window to have the focus', () => app.scope('winFocused'));
        await new Promise((r) => setTimeout(r, 300));
        await screenshotWindow(app, path.join(SHOTS, `${theme}-${lang}.png`));
        assert.deepEqual(app.consoleProblems(), [], `${theme} ${lang}`);
      }
    }
  } finally {
    await app.stop();
    home.remove();
  }
});
