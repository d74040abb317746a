// Page start-up time in the real WebKitGTK window: navigation start to the moment the page
// sets __zuvoReady, on the page's own clock, over fresh starts of the application.
// xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- node bench/page/real-window.mjs [runs]
import { desktop, stopDesktop, makeHome, startApp, until } from '../../tests/gui/harness.mjs';

const runs = Number(process.argv[2] || 10);
const PROBE = `Object.defineProperty(window, '__zuvoReady', { configurable: true, get() { return undefined; },
  set(v) { const at = performance.now();
    Object.defineProperty(window, '__zuvoReady', { value: v, writable: true, configurable: true });
    window.__readyAt = at; } });`;

const total = [];
await desktop();
for (let i = 0; i < runs + 1; i++) {
  const home = makeHome();
  const app = await startApp(home, { env: { NUBRIK_TEST_INIT_SCRIPT: PROBE } });
  const r = await until('the ready marker', () => app.js(`return window.__readyAt === undefined ? null :
    { ready: window.__readyAt }`));
  await app.stop();
  home.remove();
  if (i === 0) continue;  // the first start warms the disk cache
  total.push(r.ready);
}
await stopDesktop();
const med = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const max = (xs) => Math.max(...xs);
// WebKit reports the custom scheme's response timing coarsely, so only the whole span counts.
console.log(`real window, ${runs} starts: navigation start -> __zuvoReady median ${med(total).toFixed(1)} ms (max ${max(total).toFixed(1)})`);
