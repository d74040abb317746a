// Start-up in a damaged environment: each case runs on its fallback, never crashes or hangs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { desktop, stopDesktop, makeHome, startApp, sh } from './harness.mjs';

before(() => desktop());
after(() => stopDesktop());

const root = process.getuid() === 0;
const DEFAULTS = { always_on_top: false, panic_key: 'Alt+T', start_minimized: false };

// Starts the application in `home`, checks that it runs and answers, runs `fn`, and checks
// that it was still running at the end.
async function runIn(home, fn, opts) {
  let app;
  try {
    app = await startApp(home, opts);
    assert.equal(await app.mapped(), true);
    await fn(app);
    assert.equal(app.child.exitCode, null, `the application ended: ${app.stderr}`);
    assert.doesNotMatch(app.stderr, /AddressSanitizer|Segmentation|CRITICAL/);
  } finally {
    await app?.stop();
  }
}

test('a settings folder that is a file: defaults are read, writes are lost, nothing else changes', async () => {
  const home = makeHome();
  const folder = path.dirname(home.settingsFile);
  rmSync(folder, { recursive: true });
  writeFileSync(folder, 'not a folder');
  try {
    await runIn(home, async (app) => {
      assert.deepEqual(await app.invoke('get_settings'), { ok: true, value: DEFAULTS });
      assert.deepEqual(await app.invoke('set_start_minimized', { enabled: true }), { ok: true, value: null });
      assert.equal(readFileSync(folder, 'utf8'), 'not a folder');
      // The default key is registered all the same.
      await sh('xdotool', ['key', 'alt+t']);
      await app.waitMapped(false);
    });
  } finally {
    home.remove();
  }
});

test('a profile folder that takes no writes: the page still loads and the bridge answers', async () => {
  const home = makeHome();
  const profile = path.join(home.home, 'data/com.orvane.zuvobin');
  mkdirSync(profile, { recursive: true });
  chmodSync(profile, 0o555);
  // Root ignores the mode; an immutable folder takes no new entries even from root.
  if (root) execFileSync('chattr', ['+i', profile]);
  try {
    await runIn(home, async (app) => {
      assert.deepEqual(await app.invoke('get_settings'), { ok: true, value: DEFAULTS });
      const stored = await app.js('try { localStorage.setItem("nubrik_lang", "en"); return localStorage.getItem("nubrik_lang"); } catch (e) { return String(e); }');
      assert.equal(typeof stored, 'string');
      assert.deepEqual(readdirSync(profile), []);
    });
  } finally {
    if (root) execFileSync('chattr', ['-i', profile]);
    chmodSync(profile, 0o755);
    home.remove();
  }
});

test('a full disk for the settings write: the old file stays whole and the command still answers', { skip: !root && 'mounting a small file system for the settings folder needs root' }, async () => {
  const home = makeHome();
  const folder = path.dirname(home.settingsFile);
  execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=64k,mode=0700', 'nubrik-full', folder]);
  try {
    const old = '{\n  "always_on_top": false,\n  "kept": 1\n}';
    writeFileSync(home.settingsFile, old);
    const fill = path.join(folder, 'fill');
    try { writeFileSync(fill, Buffer.alloc(1 << 20)); } catch (e) { assert.equal(e.code, 'ENOSPC'); }
    await runIn(home, async (app) => {
      assert.deepEqual(await app.invoke('set_start_minimized', { enabled: true }), { ok: true, value: null });
      assert.equal(home.readSettings(), old);
      assert.deepEqual(readdirSync(folder).sort(), ['fill', 'settings.json'], 'no temporary file is left');
      // With room again the next write goes through.
      rmSync(fill);
      assert.deepEqual(await app.invoke('set_start_minimized', { enabled: true }), { ok: true, value: null });
      assert.equal(home.readSettings(), '{\n  "always_on_top": false,\n  "kept": 1,\n  "start_minimized": true\n}');
    });
  } finally {
    execFileSync('umount', [folder]);
    home.remove();
  }
});

test('HOME unset: the application starts and keeps its settings under XDG_CONFIG_HOME', async () => {
  const home = makeHome();
  try {
    await runIn(home, async (app) => {
      const env = readFileSync(`/proc/${app.child.pid}/environ`, 'utf8').split('\0');
      assert.ok(!env.some((v) => v.startsWith('HOME=')), 'HOME is not set');
      assert.deepEqual(await app.invoke('set_always_on_top', { enabled: false }), { ok: true, value: null });
      assert.equal(home.readSettings(), '{\n  "always_on_top": false\n}');
    }, { env: { HOME: undefined } });
  } finally {
    home.remove();
  }
});
