// Brick breaker's and the flapping bird's script time per frame (the whole frame function:
// update and draw) in headless Chromium at each game's heaviest state, median and p99 over
// 10,000 frames; and the frame requests made while ready, paused, over or hidden, which must
// be none.
// node bench/page/brick-flappy-frame.mjs [frames]
import { openIsolated, closeBrowser, frameLoopSource, stats, fmt, countFrames } from './lib.mjs';

const FRAMES = Number(process.argv[2] || 10000);
const WARMUP = 500;

// `setup` builds the state, `pilot` keeps it at its heaviest before each frame (not timed),
// `loop` is the frame function, `count` the figure whose largest value is reported.
const measureSource = ({ setup, pilot, loop, count }) => frameLoopSource({
  frames: FRAMES, warmup: WARMUP, setup, before: pilot, frame: `${loop}(now)`,
  after: `most = Math.max(most, ${count});`,
});

const GAMES = [
  {
    id: 'brick',
    label: 'brick, full wall (level 10 on hard: 8 rows, 48 bricks, about a fifth steel)',
    // A full wall stays full: every brick the ball broke stands again before the next frame,
    // and the paddle waits under the ball.
    setup: `setDiff('brick', 'hard'); refreshForGame(); startGame(); cancelFrame();
      B.level = 10; brickBuild(); brickServe(); B.launched = true;`,
    pilot: `for (const k of B.bricks) { k.alive = true; k.hp = k.maxHp; }
      B.pwdX = Math.max(0, Math.min(360 - B.pwdW, B.ball.x - B.pwdW / 2));`,
    loop: 'brickLoop',
    count: 'B.bricks.filter((k) => k.alive).length',
    unit: 'bricks standing at most',
    keepAlive: '0',
  },
  flappy('normal', 55, 'flappy, most pipes (normal, level 12: the closest pipes of all, 198 units apart)'),
  flappy('hard', 35, 'flappy, swaying pipes (hard, level 8: every pipe sways, 205 units apart)'),
];

// The score is held where it is, so the level stays; the bird sits in the gap of the pipe it
// is about to meet.
function flappy(diff, points, label) {
  return {
    id: 'flappy',
    label,
    setup: `setDiff('flappy', '${diff}'); refreshForGame(); startGame(); cancelFrame(); score = ${points};`,
    pilot: `score = ${points};
      const next = FL.pipes.find((q) => q.x + 54 > 75);
      FL.birdY = next ? next.gapTop + next.gap / 2 : 180;
      FL.birdVy = 0;`,
    loop: 'flLoop',
    count: 'FL.pipes.length',
    unit: 'pipes on screen at most',
    // High enough to stay in the air through the running stretches below.
    keepAlive: 'FL.birdY = 100; FL.birdVy = 0',
  };
}

// The frames requested in each idle state, counted on the real frame clock. Hidden is what the
// host's hidden event does here (the benchmark has no host): held input let go, the run paused.
async function idleFrames(p, { id, keepAlive }) {
  const window_ = await countFrames(p);
  const scope = (src) => p.page.evaluate(([g, s]) => window.__nubrikGames[g](s), [id, src]);
  const out = [];
  await p.scope(`setDiff('${id}', 'normal'); switchGame('${id}'); refreshForGame()`);
  out.push(await window_('ready', 1000));
  await p.scope('startGame()');
  await scope(keepAlive);
  out.push(await window_('running', 200));
  await p.scope('pauseGame()');
  out.push(await window_('paused', 1000));
  await p.scope('resumeGame()');
  await scope(keepAlive);
  out.push(await window_('running again', 200));
  await p.scope("gameHook('release'); pauseIfRunning()");
  out.push(await window_('hidden', 1000));
  await p.scope(`resumeGame(); gameOver('-')`);
  out.push(await window_('over', 1000));
  return out;
}

const p = await openIsolated({ of: 'brick' });
try {
  for (const g of GAMES) {
    const scope = (src) => p.page.evaluate(([id, s]) => window.__nubrikGames[id](s), [g.id, src]);
    await scope(`switchGame('${g.id}')`);
    const r = await scope(measureSource(g));
    const all = stats(r.times);
    console.log(`${g.label}: ${fmt(all)}`);
    console.log(`  script and rasterising: ${fmt(stats(r.rastered))}`);
    console.log(`  ${g.unit} ${r.most}, runs restarted ${r.restarts}, cross-origin isolated ${r.isolated}; ` +
      `target median <= 0.5 ms and p99 <= 2 ms: ${all.median <= 0.5 && all.p99 <= 2 ? 'met' : 'MISSED'}`);
  }
  let idle = 0;
  for (const g of GAMES.slice(0, 2)) {
    for (const w of await idleFrames(p, g)) {
      console.log(`idle check, ${g.id}: ${w.label}: ${w.requested} frames requested, ${w.delivered} delivered`);
      if (!w.label.startsWith('running')) idle += w.requested;
    }
  }
  console.log(`idle check: frames requested while ready, paused, hidden or over: ${idle}`);
  const messages = p.problems();
  if (messages.length) console.log(`page messages:\n${messages.join('\n')}`);
  if (idle !== 0) process.exitCode = 1;
} finally {
  await p.context.close();
  await closeBrowser();
}
