// Opens the tests' build of the assembled page in headless Chromium at a fixed origin,
// optionally with a fake host bridge and with access to the page's script scope and each
// game's own scope through the hook that only that build carries.
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// NUBRIK_PAGE points the tests at another assembled document.
export const PAGE_FILE = process.env.NUBRIK_PAGE || path.join(root, 'build/web/index.test.html');
export const ORIGIN = 'http://nubrik.test';

let browserPromise = null;
export function browser() {
  browserPromise ??= chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  return browserPromise;
}
export async function closeBrowser() {
  if (browserPromise) await (await browserPromise).close();
  browserPromise = null;
}

// The fake bridge answers each command from `host` (a map of command name to a value,
// or to {reject: text}, or to {pending: true} for a call answered later through
// window.__fakeHost.settle(i, ok, value)). Calls are recorded in window.__fakeHost.calls.
function fakeHostScript(host) {
  const answers = host;
  const calls = [];
  const listeners = {};
  const pending = [];
  const respond = (cmd, args) => {
    calls.push({ cmd, args });
    const a = Object.prototype.hasOwnProperty.call(answers, cmd) ? answers[cmd] : null;
    if (a && typeof a === 'object' && a.pending) {
      return new Promise((resolve, reject) => pending.push({ cmd, args, resolve, reject }));
    }
    if (a && typeof a === 'object' && 'reject' in a) return Promise.reject(a.reject);
    if (a && typeof a === 'object' && 'throws' in a) throw new Error(a.throws);
    return Promise.resolve(a === undefined ? null : a);
  };
  window.__fakeHost = {
    calls, pending, answers,
    settle(i, ok, value) { const p = pending[i]; ok ? p.resolve(value) : p.reject(value); },
    emit(name) { (listeners[name] || []).slice().forEach((h) => h({ event: name, payload: null })); },
  };
  window.__NUBRIK__ = Object.freeze({
    invoke: (cmd, args) => respond(cmd, args),
    event: Object.freeze({
      listen(name, handler) {
        calls.push({ cmd: 'event.listen', args: { event: name } });
        (listeners[name] ||= []).push(handler);
        return Promise.resolve(() => {
          listeners[name] = (listeners[name] || []).filter((h) => h !== handler);
        });
      },
    }),
  });
}

// A seeded generator in place of Math.random, so game deals repeat.
function seededRandomScript(seed) {
  let s = seed >>> 0;
  Math.random = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Local storage that throws on every access, as in a locked-down profile.
function brokenStorageScript() {
  Object.defineProperty(window, 'localStorage', {
    configurable: true,
    get() { throw new DOMException('storage disabled', 'SecurityError'); },
  });
}

function hookScript() {
  window.__nubrikTestHook = (evalInScope, gameScopes) => {
    window.__nubrikScope = evalInScope;
    window.__nubrikGameScopes = gameScopes;
  };
}

/**
 * Opens the page. Options:
 *   host: object for the fake bridge, or undefined for no bridge at all
 *   storage: entries put into localStorage before the page script runs
 *   locale: the browser language (default 'zh-CN')
 *   colorScheme: 'light' | 'dark'
 *   seed: a number to make Math.random repeatable
 *   clock: true to install Playwright's controlled clock before load; 'paused' to also
 *     stop it, so that time passes only through page.clock.runFor
 *   hook: false to leave the test hook out (default on)
 *   storageBroken: true to make every local-storage access throw
 *   initScripts: further functions run before the page script, after the options above
 *   scopeOf: a game id; scope() then evaluates inside that game's scope
 * Returns { page, context, scope(src), gameScope(id, src), messages } where scope evaluates
 * source inside the page's script scope, gameScope inside the scope of one game's file (which
 * also sees the page's names), and messages collects console warnings, errors and page errors.
 */
export async function openPage(opts = {}) {
  const b = await browser();
  const context = await b.newContext({
    locale: opts.locale || 'zh-CN',
    colorScheme: opts.colorScheme || 'light',
    viewport: { width: 308, height: 460 },
  });
  const html = readFileSync(PAGE_FILE);
  await context.route(`${ORIGIN}/**`, (route) =>
    route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html }));
  const page = await context.newPage();
  const messages = [];
  page.on('console', (m) => {
    if (m.type() !== 'error' && m.type() !== 'warning') return;
    // Chromium's advice after repeated getImageData comes from the tests' own pixel reads.
    if (m.text().includes('willReadFrequently')) return;
    messages.push(`${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => messages.push(`pageerror: ${e.message}`));
  if (opts.clock) await page.clock.install({ time: new Date('2027-01-01T08:00:00Z') });
  if (opts.clock === 'paused') await page.clock.pauseAt(new Date('2027-01-01T08:00:01Z'));
  if (opts.storage) {
    await page.addInitScript((entries) => {
      if (sessionStorage.getItem('__seeded')) return;
      sessionStorage.setItem('__seeded', '1');
      for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
    }, opts.storage);
  }
  if (opts.storageBroken) await page.addInitScript(brokenStorageScript);
  if (opts.seed !== undefined) await page.addInitScript(seededRandomScript, opts.seed);
  if (opts.host) await page.addInitScript(fakeHostScript, opts.host);
  if (opts.hook !== false) await page.addInitScript(hookScript);
  for (const script of opts.initScripts || []) await page.addInitScript(script);
  await page.goto(`${ORIGIN}/index.html`);
  const gameScope = (id, src) => page.evaluate(([g, s]) => {
    const run = window.__nubrikGameScopes[g];
    if (!run) throw new Error('no game scope: ' + g);
    return run(s);
  }, [id, src]);
  const scope = opts.scopeOf ? (src) => gameScope(opts.scopeOf, src)
    : (src) => page.evaluate((s) => window.__nubrikScope(s), src);
  return { page, context, scope, gameScope, messages };
}

// Runs fn with an opened page, then checks that the page logged no warning or error and
// closes it.
export async function withPage(opts, fn) {
  const p = await openPage(opts);
  try {
    const result = await fn(p);
    if (!opts.allowMessages) {
      // Let pending promise rejections surface before the check.
      await new Promise((r) => setTimeout(r, 30));
      if (p.messages.length) throw new Error('page messages:\n' + p.messages.join('\n'));
    }
    return result;
  } finally {
    await p.context.close();
  }
}
