// Bridge calls per second from the page, and the host's memory before and after, over
// BURSTS bursts of CALLS calls (the mix of tests/gui/bridge-burst-lib.mjs).
import { desktop, stopDesktop, withApp } from '../../tests/gui/harness.mjs';
import { startBurst, burstResult, hostMemory } from '../../tests/gui/bridge-burst-lib.mjs';

const CALLS = Number(process.env.CALLS || 10000);
const BURSTS = Number(process.env.BURSTS || 5);
const mb = (kb) => (kb / 1024).toFixed(1);

await desktop();
try {
  await withApp(undefined, async (app) => {
    const start = hostMemory(app.child.pid);
    const rates = [];
    for (let i = 0; i < BURSTS; i++) {
      await startBurst(app, CALLS);
      const r = await burstResult(app);
      if (r.wrong.length) throw new Error(`wrong answers: ${JSON.stringify(r.wrong)}`);
      const m = hostMemory(app.child.pid);
      rates.push(CALLS / (r.ms / 1000));
      console.log(`burst ${i + 1}: ${CALLS} calls in ${r.ms.toFixed(0)} ms = ${rates.at(-1).toFixed(0)} calls/s; ` +
        `host RSS ${mb(m.rss)} MB, PSS ${mb(m.pss)} MB, anonymous ${mb(m.anonymous)} MB`);
    }
    const end = hostMemory(app.child.pid);
    const sorted = [...rates].sort((a, b) => a - b);
    console.log(`median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} calls/s; host before the first burst: ` +
      `RSS ${mb(start.rss)} MB, anonymous ${mb(start.anonymous)} MB; after the last: RSS ${mb(end.rss)} MB, anonymous ${mb(end.anonymous)} MB`);
  });
} finally {
  await stopDesktop();
}
