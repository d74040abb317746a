// What the page benchmarks share. openIsolated opens the tests' build of the page at a localhost origin with cross-origin isolation, so
// that performance.now() has its fine resolution (5 µs) rather than the coarse 100 µs.
// Returns { page, context, scope(src), gameScope(id, src), messages }: scope evaluates in the
// page's scope, gameScope in one game's, messages collects console warnings and errors.
import { readFileSync } from 'node:fs';
import { browser, PAGE_FILE } from '../../tests/page/harness.mjs';

export async function openIsolated(origin) {
  const b = await browser();
  const context = await b.newContext({ viewport: { width: 308, height: 460 }, locale: 'zh-CN' });
  const html = readFileSync(PAGE_FILE);
  await context.route(`${origin}/**`, (route) => route.fulfill({
    status: 200,
    contentType: 'text/html; charset=utf-8',
    headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
    body: html,
  }));
  const page = await context.newPage();
  const messages = [];
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') messages.push(m.text()); });
  page.on('pageerror', (e) => messages.push(e.message));
  await page.addInitScript(() => {
    window.__nubrikTestHook = (evalInScope, games) => {
      window.__nubrikScope = evalInScope;
      window.__nubrikGameScopes = games;
    };
  });
  await page.goto(`${origin}/index.html`);
  const scope = (src) => page.evaluate((s) => window.__nubrikScope(s), src);
  const gameScope = (id, src) => page.evaluate(([g, s]) => window.__nubrikGameScopes[g](s), [id, src]);
  return { page, context, scope, gameScope, messages };
}

// Median, p99, mean and max of a list of times in ms.
export function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  const mean = s.reduce((a, b) => a + b, 0) / (s.length || 1);
  return { n: s.length, median: q(0.5), p99: q(0.99), mean, max: s[s.length - 1] };
}
// The same, as one line of text; `unit` names what was counted.
export const fmt = (o, unit = '') => `median ${o.median.toFixed(4)} ms, p99 ${o.p99.toFixed(4)} ms, ` +
  `mean ${o.mean.toFixed(4)} ms, max ${o.max.toFixed(4)} ms (${o.n}${unit ? ' ' + unit : ''})`;

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
