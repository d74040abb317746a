// The panic key and the start-up window state, through real X key grabs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { desktop, stopDesktop, withApp, withHeldKey, sh, until, sleep, holdKey } from './harness.mjs';

before(() => desktop());
after(() => stopDesktop());

// Records the host's hidden event and the page's own visibility changes, in order.
const RECORD = `window.__seen = [];
  await __NUBRIK__.event.listen('zuvo-hidden', (e) => __seen.push('zuvo-hidden:' + JSON.stringify(e.payload) + ':' + document.visibilityState));
  document.addEventListener('visibilitychange', () => __seen.push('visibility:' + document.visibilityState));
  return true;`;

test('the panic key hides and shows; the page hears of the hide first and of nothing on show', async () => {
  await withApp(undefined, async (app, home) => {
    await app.js(RECORD);
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(false);
    assert.equal(home.readSettings(), null, 'a first start writes no settings file');
    await until('the page to see the hide', () => app.js('return __seen.includes("visibility:hidden")'));
    const seen = await app.js('return __seen');
    assert.deepEqual(seen.slice(0, 2), ['zuvo-hidden:null:visible', 'visibility:hidden']);
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(true);
    await until('the page to see the show', () => app.js('return __seen.includes("visibility:visible")'));
    assert.equal((await app.js('return __seen')).filter((e) => e.startsWith('zuvo-hidden')).length, 1);
    // hide_window sends the event even when the window is already hidden.
    await app.invoke('hide_window');
    await app.waitMapped(false);
    await app.invoke('hide_window');
    await until('two more hidden events', async () =>
      (await app.js('return __seen')).filter((e) => e.startsWith('zuvo-hidden')).length === 3);
  });
});

test('holding the panic key toggles once', async () => {
  await withApp(undefined, async (app, home) => {
    await app.js(RECORD);
    await sh('xdotool', ['keydown', 'alt+t']);
    await sleep(700);  // long enough for the server's auto-repeat to start
    await sh('xdotool', ['keyup', 'alt+t']);
    await sleep(300);
    assert.equal(await app.mapped(), false);
    // Three toggles would also end hidden: only one hide may have happened.
    const hides = (await app.js('return __seen')).filter((e) => e.startsWith('zuvo-hidden'));
    assert.equal(hides.length, 1);
  });
});

test('a stored key that another program holds falls back to Alt+T and is rewritten', async () => {
  await withHeldKey('Alt+Q', () => withApp('{\n  "always_on_top": false,\n  "panic_key": "Alt+Q"\n}', async (app, home) => {
    await until('the fallback to be stored', () => home.readSettings()?.includes('"Alt+T"'));
    assert.equal(home.readSettings(), '{\n  "always_on_top": false,\n  "panic_key": "Alt+T"\n}');
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(false);
  }));
});

test('an unsupported stored key registers Alt+T and leaves the file as it was', async () => {
  const text = '{"panic_key":"alt+t"}';
  await withApp(text, async (app, home) => {
    assert.equal((await app.invoke('get_settings')).value.panic_key, 'alt+t');
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(false);
    assert.equal(home.readSettings(), text);
  });
});

test('set_panic_key moves the grab, and a refused key keeps the old one', async () => {
  await withHeldKey('Alt+Shift+M', () => withApp(undefined, async (app, home) => {
    assert.deepEqual(await app.invoke('set_panic_key', { key: 'Alt+Q' }), { ok: true, value: null });
    assert.equal(home.readSettings(), '{\n  "panic_key": "Alt+Q"\n}');
    // Alt+T is free again: another program can now take it (inside the page Alt+T still
    // hides the window by the page's own key handling, so the grab is checked this way).
    const taker = await holdKey('Alt+T');
    assert.match(taker.output(), /registered Alt\+T/);
    await taker.release();
    await sh('xdotool', ['key', 'alt+q']);
    await app.waitMapped(false);
    await sh('xdotool', ['key', 'alt+q']);
    await app.waitMapped(true);

    // Choosing the active key again re-registers it.
    assert.deepEqual(await app.invoke('set_panic_key', { key: 'Alt+Q' }), { ok: true, value: null });
    const blocked = await holdKey('Alt+Q');
    assert.match(blocked.output(), /register failed Alt\+Q/, 'the application still holds Alt+Q');
    await blocked.release();

    const refused = await app.invoke('set_panic_key', { key: 'Alt+Shift+M' });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /^register failed: ./);
    assert.equal(home.readSettings(), '{\n  "panic_key": "Alt+Q"\n}');
    await sh('xdotool', ['key', 'alt+q']);
    await app.waitMapped(false);
    await sh('xdotool', ['key', 'alt+q']);
    await app.waitMapped(true);
  }));
});

test('start hidden and always on top apply at start; the first press shows the window on top', async () => {
  await withApp('{"always_on_top": true, "start_minimized": true}', async (app, home) => {
    await app.js(RECORD);
    await app.waitMapped(false);
    await sh('xdotool', ['key', 'alt+t']);
    await app.waitMapped(true);
    await until('keep-above', async () => (await app.xprop('_NET_WM_STATE')).includes('_NET_WM_STATE_ABOVE'));
    assert.equal((await app.js('return __seen')).filter((e) => e.startsWith('zuvo-hidden')).length, 0);
    assert.deepEqual(await app.invoke('set_always_on_top', { enabled: false }), { ok: true, value: null });
    await until('keep-above cleared', async () => !(await app.xprop('_NET_WM_STATE')).includes('_NET_WM_STATE_ABOVE'));
    assert.equal(JSON.parse(home.readSettings()).always_on_top, false);
  });
});
