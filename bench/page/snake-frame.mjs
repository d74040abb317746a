// Snake's script time per frame (step and draw, the whole frame function) in headless
// Chromium, median and p99 over 10,000 frames; and the frame requests made while the game is
// ready, paused or over, which must be none.
// node bench/page/snake-frame.mjs [frames]
//
// The page is served at a localhost origin with cross-origin isolation, so that
// performance.now() has its fine resolution (5 µs) rather than the coarse 100 µs.
import { closeBrowser } from '../../tests/page/harness.mjs';
import { openIsolated, stats, fmt as fmtStats, sleep } from './measure.mjs';

const FRAMES = Number(process.argv[2] || 10000);
const WARMUP = 500;
const FRAME_MS = 1000 / 60;
const ORIGIN = 'http://localhost:47809';

// Runs inside the snake scope. A pilot keeps the snake on a closed path through every cell
// (row by row over columns 1..19, back up column 0), so a run lasts as long as wanted; it is
// not timed. Frames are driven synthetically, FRAME_MS apart, with frame requests stubbed so
// that nothing else runs in between; each frame's drawing is rasterised before the next.
function measureSource(frames, warmup, frameMs, bodyLength) {
  return `(() => {
    const path = [];
    for (let y = 0; y < 20; y++) {
      for (let i = 0; i < 19; i++) path.push({ x: y % 2 ? 19 - i : 1 + i, y });
    }
    for (let y = 19; y >= 0; y--) path.push({ x: 0, y });
    const at = new Map(path.map((c, i) => [c.x + ',' + c.y, i]));
    const pilot = () => {
      const h = S.snake[0];
      const n = path[(at.get(h.x + ',' + h.y) + 1) % path.length];
      S.next = { x: n.x - h.x, y: n.y - h.y };
    };
    const layBody = () => {
      const head = at.get('10,10');
      S.snake = [];
      for (let i = 0; i < ${bodyLength}; i++) S.snake.push(path[(head - i + 400) % 400]);
      const prev = S.snake[1];
      S.dir = { x: 10 - prev.x, y: 10 - prev.y };
      placeFood();
    };
    const start = () => {
      setDiff('snake', 'normal');
      refreshForGame();
      startGame();
      cancelFrame();
      layBody();
    };
    const realRaf = window.requestAnimationFrame;
    let ids = 0;
    window.requestAnimationFrame = () => ++ids;
    const times = [];
    const rastered = [];
    const stepped = [];
    let restarts = 0;
    let maxLen = 0;
    try {
      start();
      let now = lastT;
      for (let i = 0; i < ${frames} + ${warmup}; i++) {
        if (!running) { restarts++; start(); now = lastT; }
        pilot();
        const len = S.snake.length;
        const head = S.snake[0];
        now += ${frameMs};
        const t0 = performance.now();
        snakeLoop(now);
        const t1 = performance.now();
        // Rasterise now, as the browser would between two frames; otherwise the drawing of
        // thousands of frames piles up and lands in one frame's time. The script time
        // leaves it out; the second figure takes it in (with a 1-pixel read-back).
        ctx.getImageData(0, 0, 1, 1);
        const t2 = performance.now();
        maxLen = Math.max(maxLen, S.snake.length);
        if (i >= ${warmup}) {
          times.push(t1 - t0);
          rastered.push(t2 - t0);
          stepped.push(S.snake[0] !== head || S.snake.length !== len);
        }
      }
    } finally {
      window.requestAnimationFrame = realRaf;
      refreshForGame();
    }
    return { times, rastered, stepped, restarts, maxLen, isolated: crossOriginIsolated };
  })()`;
}

const fmt = (o) => fmtStats(o, 'frames');

// Counts, in real time with the real frame clock, every frame request and every frame
// delivered, by the run state at that moment.
async function idleFrames(p) {
  await p.scope(`(() => {
    window.__req = [];
    window.__fired = [];
    const real = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => {
      window.__req.push(runState);
      return real((ts) => { window.__fired.push(runState); cb(ts); });
    };
    setDiff('snake', 'normal');
    refreshForGame();
  })()`);
  const counts = () => p.page.evaluate(() => ({ req: window.__req.length, fired: window.__fired.length }));
  const window_ = async (label, ms) => {
    const a = await counts();
    await sleep(ms);
    const b = await counts();
    return { label, requested: b.req - a.req, delivered: b.fired - a.fired };
  };
  const out = [];
  out.push(await window_('ready', 1000));
  await p.gameScope('snake', 'startGame(); S.food = { x: 0, y: 0 }');
  out.push(await window_('running', 500));
  await p.scope('pauseGame()');
  out.push(await window_('paused', 1000));
  await p.scope('resumeGame()');
  // Straight on to the wall: the run ends by itself.
  for (let i = 0; i < 100 && (await p.scope('runState')) !== 'over'; i++) await sleep(50);
  out.push({ label: 'run ended', state: await p.scope('runState') });
  out.push(await window_('over', 1000));
  const byState = await p.page.evaluate(() => window.__req.reduce((m, s) => ((m[s] = (m[s] || 0) + 1), m), {}));
  return { out, byState };
}

const p = await openIsolated(ORIGIN);
try {
  for (const [label, bodyLength] of [['from the start (3 cells)', 3], ['long snake (300 cells)', 300]]) {
    const r = await p.gameScope('snake', measureSource(FRAMES, WARMUP, FRAME_MS, bodyLength));
    const all = stats(r.times);
    const withStep = stats(r.times.filter((_, i) => r.stepped[i]));
    const drawOnly = stats(r.times.filter((_, i) => !r.stepped[i]));
    console.log(`snake frame, ${label}: ${fmt(all)}`);
    console.log(`  frames with a step: ${fmt(withStep)}`);
    console.log(`  frames without a step: ${fmt(drawOnly)}`);
    console.log(`  script and rasterising: ${fmt(stats(r.rastered))}`);
    console.log(`  longest body ${r.maxLen}, runs restarted ${r.restarts}, ` +
      `cross-origin isolated ${r.isolated}; target median < 0.3 ms: ${all.median < 0.3 ? 'met' : 'MISSED'}`);
  }
  const idle = await idleFrames(p);
  for (const w of idle.out) {
    if ('state' in w) console.log(`idle check: ${w.label} (${w.state})`);
    else console.log(`idle check: ${w.label}: ${w.requested} frames requested, ${w.delivered} delivered`);
  }
  console.log(`idle check: requests by run state at the request: ${JSON.stringify(idle.byState)}`);
  const idleRequests = idle.out.filter((w) => w.label !== 'running' && 'requested' in w)
    .reduce((a, w) => a + w.requested, 0);
  console.log(`idle check: frames requested while ready, paused or over: ${idleRequests}`);
  // The readback hint comes from this benchmark's own rasterising, not from the page.
  const messages = p.messages.filter((m) => !m.startsWith('Canvas2D: Multiple readback'));
  if (messages.length) console.log(`page messages:\n${messages.join('\n')}`);
  if (idleRequests !== 0) process.exitCode = 1;
} finally {
  await p.context.close();
  await closeBrowser();
}
