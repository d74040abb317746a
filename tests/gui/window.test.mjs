// The window, its page and the bridge's limits, in a real WebKitGTK window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { desktop, stopDesktop, makeHome, startApp, withApp, App, APP, sh, until, sleep, checkOpacityRoundTrip } from './harness.mjs';

before(() => desktop());
after(() => stopDesktop());

test('the window has its title and a fixed 308 x 460 client area', async () => {
  await withApp(undefined, async (app, home) => {
    assert.equal(await app.mapped(), true);
    assert.match(await app.xprop('_NET_WM_NAME'), /"Nubrik"/);
    const geometry = await sh('xdotool', ['getwindowgeometry', await app.windowId()]);
    assert.match(geometry, /Geometry: 308x460/);
    // Not resizable: the size hints pin the minimum and the maximum to that size.
    const hints = await app.xprop('WM_NORMAL_HINTS');
    assert.match(hints, /minimum size: 308 by 460/);
    assert.match(hints, /maximum size: 308 by 460/);
    assert.deepEqual(await app.js('return [innerWidth, innerHeight]'), [308, 460]);
    assert.equal(await app.js('return typeof __NUBRIK__.invoke'), 'function');
  });
});

test('the embedded page is served for every path and local storage outlives a restart', async () => {
  const home = makeHome();
  let app = await startApp(home);
  try {
    assert.equal(await app.js('return location.href'), 'nubrik://localhost/index.html');
    const page = await app.js('return document.documentElement.outerHTML.length');
    for (const p of ['/deep/link', '/missing.png', '/', '/index']) {
      const len = await app.js(`const r = await fetch(${JSON.stringify(p)}); return (await r.text()).length`);
      assert.ok(Math.abs(len - page) < page * 0.2, `${p} answers with the document (${len} vs ${page})`);
    }
    await app.js('localStorage.setItem("gui_probe", "kept")');
    await app.stop();
    app = await startApp(home);
    assert.equal(await app.js('return localStorage.getItem("gui_probe")'), 'kept');
  } finally {
    await app.stop();
    home.remove();
  }
});

test('the page may listen to events but not drive the window or global keys itself', async () => {
  await withApp(undefined, async (app, home) => {
    for (const cmd of ['window.hide', 'window.set_title', 'window.set_always_on_top', 'window.close',
      'webview.set_zoom', 'global_shortcut.register', 'global_shortcut.unregister_all']) {
      const r = await app.invoke(cmd, { shortcut: 'Alt+Q', value: true });
      assert.equal(r.ok, false, cmd);
      assert.match(r.error, /not allowed for window main/, cmd);
    }
    const viaAddOn = await app.js('try { await __NUBRIK__.globalShortcut.register("Alt+Q"); return "registered"; } catch (e) { return String(e); }');
    assert.match(viaAddOn, /not allowed/);
    assert.equal(await app.mapped(), true);
    // Granted and used: listening. Granted reads answer too.
    assert.equal((await app.invoke('app.name')).value, 'Nubrik');
    assert.equal((await app.invoke('app.version')).value, '1.8.0');
    assert.equal((await app.invoke('app.identifier')).value, 'com.orvane.zuvobin');
    assert.match((await app.invoke('app.framework_version')).value, /^\d+\.\d+\.\d+$/);
    assert.deepEqual(await app.invoke('app.bundle_type'), { ok: true, value: null });
    assert.deepEqual(await app.invoke('app.supports_multiple_windows'), { ok: true, value: true });
    // Granted but not built on this platform: refused with a text, never left pending.
    const menu = await app.invoke('menu.new', {});
    assert.equal(menu.ok, false);
    assert.match(menu.error, /^command menu\.new is not supported on this platform$/);
    // Messages that are no command, sent past the bridge straight to the host's channel.
    const raw = await app.js(`const ch = window.webkit.messageHandlers.nubrik, out = [];
      for (const m of [42, '{not json', '[]', '{"cmd": 7}', '{"args": {}}']) {
        out.push(JSON.parse(await ch.postMessage(m)));
      }
      return out`);
    assert.deepEqual(raw, Array(5).fill({ ok: false, error: 'malformed bridge message' }));
    assert.equal(await app.js('const un = await __NUBRIK__.event.listen("x", () => {}); await un(); return typeof un'), 'function');
    // Host commands are outside the permission set and work.
    assert.deepEqual((await app.invoke('set_window_title', { title: '' })), { ok: true, value: null });
    assert.match(await app.xprop('_NET_WM_NAME'), /=\s*("")?$/);
    const unknown = await app.invoke('Hide_Window');
    assert.equal(unknown.ok, false);
    assert.match(unknown.error, /not found/);
    assert.equal(await app.mapped(), true);
  });
});

test('navigation and new windows to other origins are blocked', async () => {
  await withApp(undefined, async (app, home) => {
    assert.equal(await app.js('return window.open("https://example.com/") === null'), true);
    await app.js('location.href = "http://127.0.0.1:9/"; return 1');
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await app.js('return location.href'), 'nubrik://localhost/index.html');
    const windows = (await sh('xdotool', ['search', '--all', '--pid', String(app.child.pid), '--onlyvisible', '--name', '.'])).split('\n');
    assert.equal(windows.length, 1);
  });
});

test('the fatal starts end with code 101 and their message, before any window', async () => {
  const cases = [
    { env: { NUBRIK_TEST_FAIL_CONTEXT: '1' }, message: /^the generated application context failed during its creation$/m },
    { env: { DISPLAY: '' }, message: /^error while running zuvo-bin: \S/m },
  ];
  for (const { env, message } of cases) {
    const home = makeHome();
    try {
      const app = new App(home, { env });
      const { code } = await app.exited;
      assert.equal(code, 101, app.stderr);
      assert.match(app.stderr, message);
      assert.ok(!app.lines.includes('@@ready'), 'setup never ran');
      assert.equal(existsSync(path.join(home.home, 'data/com.orvane.zuvobin')), false, 'no web view was made');
    } finally {
      home.remove();
    }
  }
});

test('closing the window ends the application with exit code 0, while messages and events still arrive', async () => {
  await withApp(undefined, async (app) => {
    // The page keeps calling the host and the host keeps sending it events, so the bridge
    // and the listeners are busy while the window goes.
    await app.js(`window.__heard = 0;
      await __NUBRIK__.event.listen('probe', () => window.__heard++);
      (function pump() {
        __NUBRIK__.event.emit('probe', null).catch(() => {});
        __NUBRIK__.invoke('get_settings').catch(() => {});
        setTimeout(pump, 0);
      })();
      return 1`);
    await until('events to arrive', () => app.js('return window.__heard > 20'));
    await sh('xdotool', ['windowactivate', '--sync', await app.windowId()]);
    await sh('xdotool', ['key', 'alt+F4']);  // the window manager's close
    assert.deepEqual(await app.exited, { code: 0, signal: null });
    assert.doesNotMatch(app.stderr, /CRITICAL|WARNING/);
  });
});

test('a reloaded page hears nothing meant for the listeners of the page before it', async () => {
  await withApp(undefined, async (app) => {
    // The page's own listeners come first; this one takes the next handler number.
    await app.js('await __NUBRIK__.event.listen("zuvo-hidden", () => {}); window.__before = true; return 1');
    await app.js('setTimeout(() => location.reload(), 0); return 1');
    await until('the reloaded page', () =>
      app.js('return !window.__before && document.readyState === "complete" && !!window.__NUBRIK__').catch(() => false));
    // The same handler number now listens to another event.
    await app.js(`window.__probe = []; window.__hidden = 0;
      await __NUBRIK__.event.listen('probe', (e) => __probe.push(e.event));
      await __NUBRIK__.event.listen('zuvo-hidden', () => __hidden++);
      return 1`);
    assert.deepEqual(await app.invoke('hide_window'), { ok: true, value: null });
    await until('the hidden event', () => app.js('return __hidden === 1'));
    await sleep(200);
    assert.deepEqual(await app.js('return [__probe, __hidden]'), [[], 1]);
  });
});

// The processes of this program started with the given home (a restart's new process included).
function processesOf(home) {
  return readdirSync('/proc').filter((d) => /^\d+$/.test(d)).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`HOME=${home.home}`) &&
        /nubrik-test/.test(readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
    } catch { return false; }
  }).map(Number);
}

test('the process component: exit with a code, restart into a new process, a failed restart keeps running', async () => {
  await withApp(undefined, async (app) => {
    await app.js('setTimeout(() => __NUBRIK__.process.exit(3), 200); return 1');
    assert.equal((await app.exited).code, 3);
  });

  const home = makeHome();
  let started = [];
  try {
    const app = await startApp(home);
    await app.js('setTimeout(() => __NUBRIK__.process.relaunch(), 200); return 1');
    assert.equal((await app.exited).code, 0);
    started = await until('the restarted process', () => {
      const pids = processesOf(home).filter((pid) => pid !== app.child.pid);
      return pids.length ? pids : null;
    });
  } finally {
    for (const pid of started) process.kill(pid, 'SIGTERM');
    await until('the restarted process to end', () => processesOf(home).length === 0);
    home.remove();
  }

  // The program file is gone, so it cannot be started again: the call fails and nothing ends.
  const gone = makeHome();
  const binary = path.join(gone.home, 'nubrik-test');
  copyFileSync(APP, binary);
  try {
    await withApp(undefined, async (app) => {
      rmSync(binary);
      const r = await app.invoke('process.restart');
      assert.equal(r.ok, false);
      assert.match(r.error, /^restart failed: ./);
      await sleep(300);
      assert.equal(app.child.exitCode, null);
      assert.equal(await app.mapped(), true);
    }, { binary });
  } finally {
    gone.remove();
  }
});

test('without a compositor the window is opaque and repaints do not drift', async () => {
  await withApp(undefined, async (app) => {
    assert.match(await sh('xwininfo', ['-id', await app.windowId()]), /Depth: 24/);
    await checkOpacityRoundTrip(app, assert, [0xfd, 0xfa, 0xf3]);  // the page's light background
  });
});
