// What the page benchmarks share: the tests' build of the page opened at a localhost origin
// with cross-origin isolation (so performance.now() has its fine 5 µs resolution rather than
// the coarse 100 µs), statistics, and counting frame requests by run state.
import { readFileSync } from 'node:fs';
import { browser, closeBrowser, PAGE_FILE } from '../../tests/page/harness.mjs';

export { closeBrowser };
const ORIGIN = 'http://localhost:47809';

// Opens the page; scope(src) evaluates in the page's scope, or in the scope of game `of`;
// gameScope(id, src) in the scope of any game. initScript runs before the page script.
export async function openIsolated({ of, storage, initScript } = {}) {
  const b = await browser();
  const context = await b.newContext({ viewport: { width: 308, height: 460 }, locale: 'zh-CN' });
  const html = readFileSync(PAGE_FILE);
  await context.route(`${ORIGIN}/**`, (route) => route.fulfill({
    status: 200,
    contentType: 'text/html; charset=utf-8',
    headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
    body: html,
  }));
  const page = await context.newPage();
  const messages = [];
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') messages.push(m.text()); });
  page.on('pageerror', (e) => messages.push(e.message));
  await page.addInitScript((entries) => {
    window.__nubrikTestHook = (evalInScope, games) => { window.__nubrikScope = evalInScope; window.__nubrikGames = games; };
    for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
  }, { zuvo_first_tip: '1', ...(of ? { nubrik_last_game: of } : {}), ...(storage || {}) });
  if (initScript) await page.addInitScript(initScript);
  await page.goto(`${ORIGIN}/index.html`);
  const gameScope = (id, src) => page.evaluate(([g, s]) => window.__nubrikGames[g](s), [id, src]);
  const scope = of
    ? (src) => gameScope(of, src)
    : (src) => page.evaluate((s) => window.__nubrikScope(s), src);
  // The readback hint comes from a benchmark's own rasterising, not from the page.
  const problems = () => messages.filter((m) => !m.startsWith('Canvas2D: Multiple readback'));
  return { page, context, scope, gameScope, messages, problems };
}

export function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  const mean = s.reduce((a, b) => a + b, 0) / (s.length || 1);
  return { n: s.length, median: q(0.5), p95: q(0.95), p99: q(0.99), mean, max: s[s.length - 1] };
}
export const fmt = (o, unit = 'frames') => `median ${o.median.toFixed(4)} ms, p99 ${o.p99.toFixed(4)} ms, ` +
  `mean ${o.mean.toFixed(4)} ms, max ${o.max.toFixed(4)} ms (${o.n} ${unit})`;

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Wraps requestAnimationFrame so that every request and every delivered frame is recorded
// with the run state at that moment; frames(ms) counts them over a stretch of real time.
export async function countFrames(p) {
  await p.page.evaluate(() => {
    window.__req = [];
    window.__fired = [];
    const real = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => {
      window.__req.push(window.__nubrikScope('runState'));
      return real((ts) => { window.__fired.push(1); cb(ts); });
    };
  });
  const counts = () => p.page.evaluate(() => ({ req: window.__req.length, fired: window.__fired.length }));
  return async (label, ms) => {
    const a = await counts();
    await sleep(ms);
    const b = await counts();
    return { label, requested: b.req - a.req, delivered: b.fired - a.fired };
  };
}

// Source for a game's scope that times its frame function: `setup` builds the state (again
// whenever a run has ended), `before` brings it back to its heaviest before each frame,
// `frame` calls the frame function (with `now`, 1/60 s apart, and the index `i` in scope),
// `after` may record a figure into `most`. Frame requests are stubbed so that nothing else
// runs in between; each frame's drawing is rasterised (a 1-pixel read-back) before the next,
// untimed in `times` and timed in `rastered`. Only `frame` is timed.
export function frameLoopSource({ frames, warmup, setup, before = '', frame, after = '' }) {
  return `(() => {
    const realRaf = window.requestAnimationFrame;
    let ids = 0;
    window.requestAnimationFrame = () => ++ids;
    const times = [];
    const rastered = [];
    let restarts = 0;
    let most = 0;
    const setup = () => { ${setup} };
    try {
      setup();
      let now = lastT;
      for (let i = 0; i < ${frames + warmup}; i++) {
        if (!running) { restarts++; setup(); now = lastT; }
        ${before}
        now += ${1000 / 60};
        const t0 = performance.now();
        ${frame};
        const t1 = performance.now();
        ctx.getImageData(0, 0, 1, 1);
        const t2 = performance.now();
        ${after}
        if (i >= ${warmup}) { times.push(t1 - t0); rastered.push(t2 - t0); }
      }
    } finally {
      window.requestAnimationFrame = realRaf;
      refreshForGame();
    }
    return { times, rastered, restarts, most, isolated: crossOriginIsolated };
  })()`;
}
