// The update end to end in the real window: the page's dialog offers the version of a
// manifest on a local HTTPS server, "update now" downloads and checks the new executable,
// the application exits and the swap script starts the new one from the same path. And a
// failed install (wrong checksum) leaves the running application and its file as they are.
// See lib-update.mjs for how the unchanged test build reaches the local server.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { desktop, stopDesktop, makeHome, startApp, sh, until, APP, PAGE_HOOK } from './harness.mjs';
import { startUpdateHost, sha256, exeOf, stopProcesses } from './lib-update.mjs';

const NOTES = 'Faster start, <b>not bold</b> & "quoted" fixes';
// Notes of the manifest that the restarted process reads; its page then names its window
// (it has no control channel: its standard streams are /dev/null).
const RESTARTED = 'restarted';
const HOOK = `${PAGE_HOOK}
(function () {
  const timer = setInterval(function () {
    const notes = document.getElementById('upNotes');
    const mask = document.getElementById('updateMask');
    if (window.__zuvoReady !== true || !mask || !mask.classList.contains('show')) return;
    clearInterval(timer);
    if (notes.textContent === ${JSON.stringify(RESTARTED)}) window.__NUBRIK__.invoke('set_window_title',
      { title: 'Nubrik ' + document.getElementById('upVer').textContent + ' ' + ${JSON.stringify(RESTARTED)} });
  }, 50);
})();`;

let host;
before(async () => {
  await desktop();
  host = await startUpdateHost();
});
after(async () => {
  await host?.stop();
  await stopDesktop();
});

// A copy of the test build in its own folder, where the swap happens; the new build is the
// same program with bytes appended, enough to pass the download's size floor.
function installation(name) {
  const folder = path.join(host.dir, name);
  const tmp = path.join(folder, 'tmp');
  const exe = path.join(folder, 'bin/nubrik');
  fs.mkdirSync(tmp, { recursive: true });
  fs.mkdirSync(path.dirname(exe));
  fs.copyFileSync(APP, exe);
  const old = fs.readFileSync(exe);
  const next = Buffer.concat([old, Buffer.alloc(Math.max(0, 1_000_000 - old.length) + 65536, 'nubrik test padding\n')]);
  return { exe, tmp, old, next, script: path.join(tmp, 'nubrik_update.sh') };
}

const manifest = (notes, url, sum) => ({ version: '1.9.0', notes, platforms: { 'linux-x86_64': { url, sha256: sum } } });

async function startInstalled(inst, home) {
  const app = await startApp(home, {
    binary: host.launcher(inst.exe),
    env: { NUBRIK_TEST_INIT_SCRIPT: HOOK, SSL_CERT_FILE: host.ca, TMPDIR: inst.tmp, XDG_RUNTIME_DIR: '' },
  });
  app.scope = (src) => app.js(`return window.__scope(${JSON.stringify(src)})`);
  return app;
}

async function offered(app) {
  await until('the update dialog', () => app.js(`return document.getElementById('updateMask').classList.contains('show')`));
  return app.js(`const notes = document.getElementById('upNotes');
    return { version: document.getElementById('upVer').textContent, notes: notes.textContent,
      markup: notes.children.length,
      go: !document.getElementById('upGo').disabled, later: !document.getElementById('upLater').disabled }`);
}

// The main window of a process, found as the harness finds it (GTK keeps smaller windows
// with the same name), once it is shown.
async function shownWindow(pid, name) {
  return until(`the window "${name}" of process ${pid}`, async () => {
    const ids = (await sh('xdotool', ['search', '--all', '--pid', String(pid), '--name', `^${name}$`]).catch(() => '')).split('\n');
    for (const id of ids.filter(Boolean)) {
      const info = await sh('xwininfo', ['-id', id]);
      if (/Width: 308/.test(info) && /Map State: IsViewable/.test(info)) return id;
    }
    return null;
  });
}

const requested = () => host.requests.map((r) => r.path);

test('"update now" installs the offered build, and the new executable starts from the same path', { timeout: 90000 }, async () => {
  const inst = installation('good');
  const url = host.publish('/downloads/nubrik-1.9.0-linux-x86_64', inst.next);
  host.publishManifest(manifest(NOTES, url, sha256(inst.next)));
  host.requests.length = 0;
  const home = makeHome();
  const app = await startInstalled(inst, home);
  let newPid;
  try {
    assert.deepEqual(await offered(app), { version: 'v1.9.0', notes: NOTES, markup: 0, go: true, later: true });
    assert.deepEqual(host.requests, [{ host: host.manifestUrl.host, path: host.manifestUrl.pathname, userAgent: 'Nubrik-Updater', cacheControl: 'no-cache' }]);

    // The next start asks again; this answer tells its page to name its window.
    host.publishManifest(manifest(RESTARTED, url, sha256(inst.next)));
    await app.js(`window.__restarting = new Promise(function (resolve) {
        window.__listening = window.__NUBRIK__.event.listen('zuvo-restarting', function () {
          resolve({ status: document.getElementById('upStatus').textContent, go: document.getElementById('upGo').disabled });
        });
      });
      await window.__listening; return 1`);
    const restarting = app.js('return await window.__restarting');
    const progress = await app.scope(`t('up.progress')`);
    await app.js(`document.getElementById('upGo').click(); return 1`);
    assert.deepEqual(await restarting, { status: progress, go: true }, 'the page hears of the restart while installing');
    assert.deepEqual(await app.exited, { code: 0, signal: null });

    newPid = await until('the new process', () => host.processes().find((pid) => pid !== app.child.pid && exeOf(pid) === inst.exe));
    await shownWindow(newPid, `Nubrik v1\\.9\\.0 ${RESTARTED}`);
    assert.equal(sha256(fs.readFileSync(`/proc/${newPid}/exe`)), sha256(inst.next), 'the process runs the new build');
    assert.equal(sha256(fs.readFileSync(inst.exe)), sha256(inst.next));
    assert.equal(fs.statSync(inst.exe).mode & 0o777, 0o755);
    await until('the old file and the script to be removed', () =>
      fs.readdirSync(path.dirname(inst.exe)).join() === 'nubrik' && !fs.existsSync(inst.script));
    assert.deepEqual(requested(), [host.manifestUrl.pathname, new URL(url).pathname, host.manifestUrl.pathname]);
  } finally {
    await app.stop();
    if (newPid) await stopProcesses([newPid]);
    home.remove();
  }
});

// Failures of the install itself: the dialog shows the text, and the running application
// and its file stay as they are, with nothing staged beside it.
const failures = [
  { name: 'a wrong checksum', build: (inst) => inst.next, sum: (good) => (good[0] === '0' ? '1' : '0') + good.slice(1), error: 'checksum mismatch' },
  { name: 'a download that is no program for this machine', build: (inst) => Buffer.concat([Buffer.from('echo not a program\n'), inst.next]),
    sum: (good) => good, error: 'downloaded file is not a program for this machine (not an ELF executable)' },
];
for (const f of failures) {
  test(`${f.name} shows the failure in the dialog and changes nothing`, { timeout: 60000 }, async () => {
    const inst = installation(`failed-${failures.indexOf(f)}`);
    const bytes = f.build(inst);
    const url = host.publish(`/downloads/nubrik-1.9.0-failed-${failures.indexOf(f)}`, bytes);
    host.publishManifest(manifest(NOTES, url, f.sum(sha256(bytes))));
    host.requests.length = 0;
    const home = makeHome();
    const app = await startInstalled(inst, home);
    try {
      assert.equal((await offered(app)).version, 'v1.9.0');
      const failure = `${await app.scope(`t('up.failmsg')`)} ${f.error}`;
      await app.js(`document.getElementById('upGo').click(); return 1`);
      await until('the failure text', async () => (await app.js(`return document.getElementById('upStatus').textContent`)) === failure);
      assert.deepEqual(await app.js(`return [!document.getElementById('upGo').disabled, !document.getElementById('upLater').disabled]`), [true, true]);
      assert.deepEqual(requested(), [host.manifestUrl.pathname, new URL(url).pathname], 'the new build was fetched');

      // Still the same process, running the same file; nothing staged beside it.
      assert.equal(app.child.exitCode, null);
      assert.equal(await app.js('return 2 + 2'), 4);
      assert.equal(sha256(fs.readFileSync(`/proc/${app.child.pid}/exe`)), sha256(inst.old));
      assert.equal(sha256(fs.readFileSync(inst.exe)), sha256(inst.old));
      assert.equal(fs.readdirSync(path.dirname(inst.exe)).join(), 'nubrik');
      assert.ok(!fs.existsSync(inst.script));
      assert.deepEqual(host.processes().filter((pid) => exeOf(pid) === inst.exe), [app.child.pid], 'no other instance');
    } finally {
      await app.stop();
      home.remove();
    }
  });
}

test('a new build that ends at once gives way to the old one, which starts again from the same path', { timeout: 90000 }, async () => {
  const inst = installation('ends-at-once');
  // A program for this machine that passes every check of the install and exits with 1.
  const ends = Buffer.concat([fs.readFileSync('/bin/false'), Buffer.alloc(1_100_000, 'nubrik test padding\n')]);
  const url = host.publish('/downloads/nubrik-1.9.0-ends-at-once', ends);
  host.publishManifest(manifest(NOTES, url, sha256(ends)));
  const home = makeHome();
  const app = await startInstalled(inst, home);
  let oldPid;
  try {
    assert.equal((await offered(app)).version, 'v1.9.0');
    // The next start asks again; this answer tells its page to name its window.
    host.publishManifest(manifest(RESTARTED, url, sha256(ends)));
    await app.js(`document.getElementById('upGo').click(); return 1`);
    assert.deepEqual(await app.exited, { code: 0, signal: null });

    // The new build runs from the same path for a moment: the old one is told by its bytes.
    const runsOld = (pid) => exeOf(pid) === inst.exe && sha256(fs.readFileSync(`/proc/${pid}/exe`)) === sha256(inst.old);
    oldPid = await until('the old build to run again', () => host.processes().find((pid) => pid !== app.child.pid && runsOld(pid)), 30000);
    await shownWindow(oldPid, `Nubrik v1\\.9\\.0 ${RESTARTED}`);
    assert.equal(sha256(fs.readFileSync(`/proc/${oldPid}/exe`)), sha256(inst.old), 'the process runs the old build');
    assert.equal(sha256(fs.readFileSync(inst.exe)), sha256(inst.old));
    assert.equal(fs.statSync(inst.exe).mode & 0o777, 0o755);
    assert.equal(fs.readdirSync(path.dirname(inst.exe)).join(), 'nubrik', 'nothing left beside it');
    assert.ok(fs.existsSync(inst.script), 'the script stays for a look');
  } finally {
    await app.stop();
    if (oldPid) await stopProcesses([oldPid]);
    home.remove();
  }
});
