// Runs the application (its test build, which takes page scripts on standard input) in
// the test X server, with its own settings and profile folders, and reads the window's
// state the way a window manager sees it.
import { spawn, execFile } from 'node:child_process';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const run = promisify(execFile);
export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const APP = path.join(ROOT, 'build/nubrik-test');
export const GUARD_MS = 15000;  // a guard against hangs, not a measure of speed
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function sh(cmd, args, opts = {}) {
  const { stdout } = await run(cmd, args, { timeout: GUARD_MS, ...opts });
  return stdout.trim();
}

// Polls `fn` until it gives a truthy value.
export async function until(what, fn, ms = GUARD_MS) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    try { last = await fn(); } catch (e) { last = e; }
    if (last && !(last instanceof Error)) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await sleep(50);
  }
}

const started = [];
// A window manager (keep-above, focus, decorations), once per test file.
export async function desktop({ tray = false, compositor = false } = {}) {
  if (!process.env.DISPLAY) throw new Error('window tests need an X display (run them under xvfb-run)');
  if (!started.some((p) => p.name === 'openbox')) {
    // Now and then openbox leaves at once without a word on a just-started server: try again.
    for (let attempt = 1; ; attempt++) {
      const wm = spawn('openbox', ['--sm-disable'], { stdio: ['ignore', 'ignore', 'pipe'] });
      let said = '';
      wm.stderr.on('data', (d) => { said += d; });
      wm.name = 'openbox';
      try {
        const up = await until('the window manager', async () => {
          if (wm.exitCode !== null || wm.signalCode !== null) return 'ended';
          return (await sh('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'])).includes('window id') && 'up';
        });
        if (up === 'ended') throw new Error(`openbox ended at once (${wm.exitCode ?? wm.signalCode}): ${said.trim()}`);
        started.push(wm);
        break;
      } catch (e) {
        wm.kill('SIGTERM');
        if (attempt === 3) throw e;
        await sleep(500);
      }
    }
  }
  if (compositor && !started.some((p) => p.name === 'xcompmgr')) {
    // Real transparency: what the page leaves unpainted shows the desktop behind it.
    await sh('xsetroot', ['-solid', '#c7d2dc']);
    const c = spawn('xcompmgr', [], { stdio: 'ignore' });
    c.name = 'xcompmgr';
    started.push(c);
    await sleep(300);
  }
  if (tray && !started.some((p) => p.name === 'watcher')) {
    const w = spawn('status-notifier-watcher', [], { stdio: 'ignore' });
    w.name = 'watcher';
    started.push(w);
    await until('the StatusNotifier watcher', async () =>
      (await sh('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
        '--method', 'org.freedesktop.DBus.NameHasOwner', 'org.kde.StatusNotifierWatcher'])).includes('true'));
  }
}
export async function stopDesktop() {
  for (const p of started.splice(0)) {
    p.kill('SIGTERM');
    await new Promise((r) => (p.exitCode !== null || p.signalCode ? r() : p.once('exit', r)));
  }
}

// A user's folders: settings under config/, the web profile under data/.
export function makeHome(settingsText) {
  const home = mkdtempSync(path.join(tmpdir(), 'nubrik-gui-'));
  const dir = path.join(home, 'config/com.orvane.zuvobin');
  mkdirSync(dir, { recursive: true });
  if (settingsText !== undefined) writeFileSync(path.join(dir, 'settings.json'), settingsText);
  return {
    home,
    settingsFile: path.join(dir, 'settings.json'),
    readSettings() { return existsSync(this.settingsFile) ? readFileSync(this.settingsFile, 'utf8') : null; },
    remove() { rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }); },
  };
}

export async function descendants(pid) {
  const children = (await sh('pgrep', ['-P', String(pid)]).catch(() => '')).split('\n').filter(Boolean).map(Number);
  const all = [...children];
  for (const c of children) all.push(...(await descendants(c)));
  return all;
}

export class App {
  constructor(home, { binary = APP, env = {} } = {}) {
    this.home = home;
    this.lines = [];
    this.stderr = '';
    this.nextId = 1;
    this.replies = new Map();
    this.child = spawn(binary, [], {
      env: {
        ...process.env,
        HOME: home.home,
        XDG_CONFIG_HOME: path.join(home.home, 'config'),
        XDG_DATA_HOME: path.join(home.home, 'data'),
        XDG_CACHE_HOME: path.join(home.home, 'cache'),
        NO_AT_BRIDGE: '1',
        ...env,
      },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    this.exited = new Promise((r) => this.child.on('exit', (code, signal) => r({ code, signal })));
    this.child.stderr.on('data', (d) => { this.stderr += d; });
    createInterface({ input: this.child.stdout }).on('line', (line) => {
      this.lines.push(line);
      if (line.startsWith('@@reply ')) {
        const r = JSON.parse(line.slice(8));
        this.replies.get(r.id)?.(r);
      }
    });
  }

  async ready() {
    await until('the application to start', () => this.lines.includes('@@ready') || this.child.exitCode !== null);
    if (this.child.exitCode !== null) throw new Error(`the application ended: ${this.child.exitCode}\n${this.stderr}`);
    await until('the page to load', () =>
      this.js('return location.protocol === "nubrik:" && document.readyState === "complete" && !!window.__NUBRIK__'));
    await until('the window to be mapped', async () => (await this.mapped()) || (await this.hiddenAtStart()));
    return this;
  }

  // Runs `body` as an async function in the page; resolves with its JSON value.
  js(body) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { this.replies.delete(id); reject(new Error(`no reply to: ${body}`)); }, GUARD_MS);
      this.replies.set(id, (r) => {
        clearTimeout(timer);
        this.replies.delete(id);
        r.ok ? resolve(r.value) : reject(new Error(r.error));
      });
      this.child.stdin.write(`${JSON.stringify({ id, js: body })}\n`);
    });
  }

  // Calls a bridge command from the page: {ok, value} or {ok: false, error}.
  invoke(cmd, args = {}) {
    return this.js(`try { return { ok: true, value: await window.__NUBRIK__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)}) }; }
      catch (e) { return { ok: false, error: String(e) }; }`);
  }

  // The application's top-level window (GTK keeps other small windows with the same name).
  async windowId() {
    this.wid ??= await until('the window', async () => {
      const ids = (await sh('xdotool', ['search', '--all', '--pid', String(this.child.pid), '--name', '^Nubrik$']).catch(() => '')).split('\n');
      for (const id of ids.filter(Boolean)) {
        if (/Width: 308/.test(await sh('xwininfo', ['-id', id]))) return id;
      }
      return null;
    });
    return this.wid;
  }

  async mapped() {
    const info = await sh('xwininfo', ['-id', await this.windowId()]);
    return /Map State: IsViewable/.test(info);
  }

  // Mapped once and hidden again by the start-up settings.
  async hiddenAtStart() {
    return /"start_minimized":\s*true/.test(this.home.readSettings() || '');
  }

  async waitMapped(want) {
    await until(`the window to be ${want ? 'shown' : 'hidden'}`, async () => (await this.mapped()) === want);
  }

  async xprop(name) {
    return sh('xprop', ['-id', await this.windowId(), name]);
  }

  // One pixel of the window's content, as "srgb(r,g,b)".
  async pixel(x, y) {
    return sh('/usr/bin/convert', [`x:${await this.windowId()}[1x1+${x}+${y}]`, '-format', '%[pixel:p{0,0}]', 'info:']);
  }

  // Sets the page's opacity, lets it paint two frames, and gives a pixel once three reads
  // in a row agree (under a software renderer the screen can lag the page by a while).
  // With `unlike`, waits for the pixel to differ from it first, so a slow repaint is not
  // mistaken for no repaint.
  async pixelAtOpacity(opacity, x, y, unlike = null) {
    await this.js(`document.body.style.opacity = '${opacity}';
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return 1`);
    const reads = [];
    return until(`the pixel at opacity ${opacity} to settle`, async () => {
      await sleep(150);
      const now = await this.pixel(x, y);
      if (now === 'srgb(0,0,0)' || now === unlike) return (reads.length = 0, false);
      reads.push(now);
      return reads.length >= 3 && reads.slice(-3).every((r) => r === now) && now;
    }).catch((e) => (unlike !== null && reads.length === 0 ? unlike : Promise.reject(e)));
  }

  // Warnings and errors the page wrote to its console (the web process writes them to stderr).
  consoleProblems() {
    return this.stderr.split('\n').filter((l) => /^CONSOLE (WARN|ERROR|JS ERROR)/.test(l) || /^CONSOLE .*(Error|Exception)/.test(l));
  }

  // Ends the application and waits for its web processes too, which may still be writing
  // into the profile for a moment after the host has gone.
  async stop() {
    const helpers = await descendants(this.child.pid);
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGTERM');
    const result = await this.exited;
    await until('the web processes to end', () => helpers.every((pid) => !existsSync(`/proc/${pid}`)))
      .catch(() => helpers.forEach((pid) => { try { process.kill(pid, 'SIGKILL'); } catch {} }));
    return result;
  }
}

export async function startApp(home, opts) {
  const app = new App(home, opts);
  try {
    return await app.ready();
  } catch (e) {
    await app.stop();
    throw e;
  }
}

// Runs `fn(app, home)` on the application started in a fresh home (with `settingsText` as its
// settings file, when given), and always stops it and removes the home.
export async function withApp(settingsText, fn, opts) {
  const home = makeHome(settingsText);
  let app;
  try {
    app = await startApp(home, opts);
    return await fn(app, home);
  } finally {
    await app?.stop();
    home.remove();
  }
}

// A second program that holds a global key, as another application would.
export async function holdKey(key) {
  const probe = spawn(path.join(ROOT, 'build/tests/unit/shortcut_probe'), [key], { stdio: ['pipe', 'pipe', 'inherit'] });
  let out = '';
  probe.stdout.on('data', (d) => { out += d; });
  await until(`another program to try ${key}`, () => /registered|register failed/.test(out) || probe.exitCode !== null);
  return { release: () => { probe.kill('SIGTERM'); return new Promise((r) => probe.once('exit', r)); }, output: () => out };
}

// Repainting translucent pixels must not blend them over their old colour: an opacity
// change shows at once, as the page laid at that opacity over `behind`, and undoes exactly.
// (A window with an alpha channel reads as its premultiplied colour, over black.)
export async function checkOpacityRoundTrip(app, assert, behind) {
  const x = 70, y = 385;  // on the orange main button
  const channels = (px) => px.match(/\d+/g).map(Number);
  const full = await app.pixelAtOpacity(1, x, y);
  const dim = await app.pixelAtOpacity(0.55, x, y, full);
  const want = channels(full).map((c, i) => Math.round(c * 0.55 + behind[i] * 0.45));
  assert.ok(channels(dim).every((c, i) => Math.abs(c - want[i]) <= 4),
    `at opacity 0.55 the button reads ${dim}, not about srgb(${want})`);
  assert.equal(await app.pixelAtOpacity(1, x, y, dim), full, 'full opacity comes back exactly');
  assert.equal(await app.pixelAtOpacity(0.55, x, y, full), dim, 'the same opacity looks the same again');
}

// Runs `fn` while another program holds `key`, and always lets it go.
export async function withHeldKey(key, fn) {
  const other = await holdKey(key);
  try {
    return await fn(other);
  } finally {
    await other.release();
  }
}

// Takes the window from the screen into `file`, so the desktop shows through as a user would
// see it; waits until it is not one flat colour (the first frames of the accelerated path can
// take a moment under a software renderer) and `shows(file)` holds.
export async function screenshotWindow(app, file, shows = async () => true) {
  const info = await sh('xwininfo', ['-id', await app.windowId()]);
  const v = (k) => Number(new RegExp(`${k}:\\s+(\\d+)`).exec(info)[1]);
  const crop = `${v('Width')}x${v('Height')}+${v('Absolute upper-left X')}+${v('Absolute upper-left Y')}`;
  await until(`${file} to show the page`, async () => {
    await sh('/usr/bin/import', ['-window', 'root', '-crop', crop, '+repage', file]);
    return Number(await sh('/usr/bin/identify', ['-format', '%k', file])) > 50 && shows(file);
  });
}

// Hands the page's scope and each game's scope to the window tests, as the page tests' hook
// does (only the test build's page carries the hook).
export const PAGE_HOOK = 'window.__nubrikTestHook = function (evalInScope, games) { window.__scope = evalInScope; window.__games = games; };';

// Waits for the page to be ready and adds scope(src) and gameScope(id, src) to the app.
export async function bootPage(app) {
  await until('the page to be ready', () => app.js('return window.__zuvoReady === true'));
  app.scope = (src) => app.js(`return window.__scope(${JSON.stringify(src)})`);
  app.gameScope = (id, src) => app.js(`return window.__games[${JSON.stringify(id)}](${JSON.stringify(src)})`);
  return app;
}
const PAGE_ENV = { env: { NUBRIK_TEST_INIT_SCRIPT: PAGE_HOOK } };
export const startPage = async (home) => bootPage(await startApp(home, PAGE_ENV));
// Runs `fn(app, home)` on a booted page in a fresh home, and always cleans up.
export const withPageApp = (fn) => withApp(undefined, async (app, home) => fn(await bootPage(app), home), PAGE_ENV);

// Writes build/screenshots/<name> from the screen and answers its path.
export async function screenshot(app, name) {
  mkdirSync(path.join(ROOT, 'build/screenshots'), { recursive: true });
  const file = path.join(ROOT, 'build/screenshots', name);
  await screenshotWindow(app, file);
  return file;
}
