// Page start-up time in headless Chromium: from navigation start to the moment the page sets
// __zuvoReady, with and without a host bridge. Also the part after the document arrived
// (parsing, style and the page script).
// node bench/page/startup.mjs [runs]
import { browser, closeBrowser, openPage } from '../../tests/page/harness.mjs';

const runs = Number(process.argv[2] || 40);

// Records when the page sets the ready marker, on the page's own clock (0 = navigation start).
function readyProbe() {
  Object.defineProperty(window, '__zuvoReady', {
    configurable: true,
    get() { return undefined; },
    set(v) {
      const at = performance.now();
      Object.defineProperty(window, '__zuvoReady', { value: v, writable: true, configurable: true });
      window.__readyAt = at;
    },
  });
}

function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { median: q(0.5), p95: q(0.95), min: s[0], max: s[s.length - 1] };
}
const fmt = (o) => Object.entries(o).map(([k, v]) => `${k} ${v.toFixed(1)} ms`).join(', ');

await browser();
for (const [label, host] of [['no bridge', undefined], ['fake bridge', { get_settings: null, check_update: null }]]) {
  const total = [];
  const afterResponse = [];
  for (let i = 0; i < runs + 3; i++) {
    const { page, context } = await openPage({ host, hook: false, initScripts: [readyProbe] });
    const r = await page.evaluate(() => ({
      ready: window.__readyAt,
      responseEnd: performance.getEntriesByType('navigation')[0].responseEnd,
    }));
    await context.close();
    if (i < 3) continue; // warm-up
    total.push(r.ready);
    afterResponse.push(r.ready - r.responseEnd);
  }
  console.log(`${label}: navigation start to __zuvoReady: ${fmt(stats(total))}`);
  console.log(`${label}: document received to __zuvoReady: ${fmt(stats(afterResponse))}`);
}
await closeBrowser();
