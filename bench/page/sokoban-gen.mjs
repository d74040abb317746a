// Box pushing's endless-level generator: time per generated level over seeded levels in
// headless Chromium, per difficulty, median, p99 and worst, and how often it fell back to the
// fixed level.
// node bench/page/sokoban-gen.mjs [levels per difficulty]
import { openIsolated, closeBrowser, stats } from './lib.mjs';

const LEVELS = Number(process.argv[2] || 1000);
const p = await openIsolated({ of: 'sokoban' });
try {
  for (const diff of ['easy', 'normal', 'hard']) {
    const r = await p.scope(`(() => {
      setDiff('sokoban', '${diff}');
      const times = [];
      let fallbacks = 0;
      for (let i = 0; i < ${LEVELS}; i++) {
        const k = 1 + (i % 12);
        const t0 = performance.now();
        const text = skGenLevel(k);
        times.push(performance.now() - t0);
        if (text.join('') === SK_FALLBACK.join('')) fallbacks++;
      }
      return { times, fallbacks };
    })()`);
    const s = stats(r.times);
    console.log(`sokoban generator, ${diff}: median ${s.median.toFixed(3)} ms, p99 ${s.p99.toFixed(3)} ms, ` +
      `worst ${s.max.toFixed(3)} ms over ${s.n} levels (k = 1..12), fallbacks ${r.fallbacks}; ` +
      `target p99 <= 20 ms: ${s.p99 <= 20 ? 'met' : 'MISSED'}`);
  }
} finally {
  await p.context.close();
  await closeBrowser();
}
