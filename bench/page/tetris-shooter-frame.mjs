// Script time per frame (update and draw, the whole frame function) of falling blocks and the
// shooter at their heaviest states, median and p99 over 10,000 frames in headless Chromium;
// and the frames requested while each game is ready, paused, hidden or over, which must be none.
// node bench/page/tetris-shooter-frame.mjs [frames]
//
// Served with cross-origin isolation (lib.mjs) and a stand-in host bridge.
import { openIsolated, closeBrowser, frameLoopSource, stats, fmt, sleep } from './lib.mjs';

const FRAMES = Number(process.argv[2] || 10000);
const WARMUP = 500;

// A stand-in host bridge, so that the host's hidden event can be sent with __emit.
function bridgeScript() {
  localStorage.setItem('zuvo_first_tip', '1');
  const listeners = {};
  window.__emit = (name) => (listeners[name] || []).forEach((h) => h({ event: name, payload: null }));
  window.__NUBRIK__ = {
    invoke: () => Promise.resolve(null),
    event: { listen(name, h) { (listeners[name] ||= []).push(h); return Promise.resolve(() => {}); } },
  };
}

// Inside a game's scope: `prepare` (untimed) brings the state back to the heaviest one before
// each frame, `frame` is the game's frame function.
const timingSource = (setup, prepare, frameFn) => frameLoopSource({
  frames: FRAMES, warmup: WARMUP, setup, before: prepare, frame: `${frameFn}(now)`,
});

// Falling blocks: a stack 13 rows high with one hole a row (117 cells), a shape falling above
// it and kept from locking.
const TETRIS_TALL = {
  id: 'tetris',
  label: 'tall stack (13 rows)',
  setup: `switchGame('tetris'); setDiff('tetris', 'normal'); refreshForGame(); startGame(); cancelFrame();
    for (let y = 3; y < 16; y++) TET.board[y] = TET.board[y].map((_, x) => (x === y % 10 ? 0 : TET_CELL_COLORS[(x + y) % 8]));`,
  prepare: `if (TET.cur.y > 0) TET.cur.y = 0;`,
  frame: 'tetLoop',
};
// Every frame a lock: an upright bar drops into the last column of four nearly full rows under
// a tall stack, so each frame clears four rows, raises the level, pushes a garbage row on hard
// and spawns the next shape.
const TETRIS_LOCKS = {
  id: 'tetris',
  label: 'a 4-row clear with a garbage row every frame',
  setup: `switchGame('tetris'); setDiff('tetris', 'hard'); refreshForGame(); startGame(); cancelFrame();`,
  prepare: `for (let y = 0; y < 16; y++) {
      TET.board[y] = TET.board[y].map((_, x) => (y < 4 ? 0 : y >= 12 ? (x === 9 ? 0 : '#22d3ee') : x === y % 9 ? 0 : '#a78bfa'));
    }
    TET.cur = { shape: [[1], [1], [1], [1]], color: '#22d3ee', x: 9, y: 12 };
    TET.lines = 6; TET.level = 1; TET.garbage = 0; TET.speed = 200; TET.acc = 200;`,
  frame: 'tetLoop',
};
// The shooter on hard at level 11: 30 weaving, shooting enemies, 20 enemy shots and 8 shots of
// the ship in the sky, topped up before every frame; lives kept so the run never ends.
const SHOOTER_MOST = {
  id: 'shooter',
  label: 'level 11, 30 enemies, 20 enemy shots, 8 shots',
  setup: `switchGame('shooter'); setDiff('shooter', 'hard'); refreshForGame(); startGame(); cancelFrame(); SH.keys.left = true;`,
  prepare: `score = 1000; SH.lives = 99;
    if (SH.px <= 18) { SH.keys.left = false; SH.keys.right = true; }
    if (SH.px >= 342) { SH.keys.left = true; SH.keys.right = false; }
    while (SH.enemies.length < 30) {
      const x = 30 + Math.random() * 300;
      SH.enemies.push({ x, x0: x, phase: Math.random() * 6.28, amp: 14 + Math.random() * 18,
        y: Math.random() * 280, vy: 0.1 + Math.random() * 0.2 });
    }
    while (SH.ebullets.length < 20) SH.ebullets.push({ x: Math.random() * 360, y: Math.random() * 280, vy: 0.216 });
    while (SH.bullets.length < 8) SH.bullets.push({ x: SH.px, y: 40 + Math.random() * 250 });`,
  frame: 'shLoop',
};

// Counts, in real time with the real frame clock, every frame request by the run state at that
// moment: ready, running, paused by Space, paused by the host's hidden event, and over.
async function idleFrames(p, id, endSource) {
  await p.scope(id, `(() => {
    window.__req = [];
    window.__realRaf ||= window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => { window.__req.push(runState); return window.__realRaf(cb); };
    switchGame('${id}');
    setDiff('${id}', 'normal');
    refreshForGame();
  })()`);
  const count = () => p.page.evaluate(() => window.__req.length);
  const during = async (label, ms) => {
    const a = await count();
    await sleep(ms);
    return { label, requested: (await count()) - a };
  };
  const out = [];
  out.push(await during('ready', 1000));
  await p.scope(id, 'startGame()');
  out.push(await during('running', 500));
  await p.scope(id, 'pauseGame()');
  out.push(await during('paused', 1000));
  await p.scope(id, 'resumeGame()');
  await p.page.evaluate(() => window.__emit('zuvo-hidden'));
  out.push({ label: 'after the hidden event', state: await p.scope(id, 'runState') });
  out.push(await during('hidden', 1000));
  await p.scope(id, `resumeGame(); ${endSource}`);
  for (let i = 0; i < 200 && (await p.scope(id, 'runState')) !== 'over'; i++) await sleep(50);
  out.push({ label: 'run ended', state: await p.scope(id, 'runState') });
  out.push(await during('over', 1000));
  return out;
}

const opened = await openIsolated({ initScript: bridgeScript });
const p = { ...opened, scope: opened.gameScope };
let idleTotal = 0;
try {
  for (const b of [TETRIS_TALL, TETRIS_LOCKS, SHOOTER_MOST]) {
    const r = await p.scope(b.id, timingSource(b.setup, b.prepare, b.frame));
    const all = stats(r.times);
    console.log(`${b.id} frame, ${b.label}: ${fmt(all)}`);
    console.log(`  script and rasterising: ${fmt(stats(r.rastered))}`);
    console.log(`  runs restarted ${r.restarts}, cross-origin isolated ${r.isolated}; ` +
      `target median <= 0.5 ms and p99 <= 2 ms: ${all.median <= 0.5 && all.p99 <= 2 ? 'met' : 'MISSED'}`);
  }
  // Each run is brought to its end quickly: a stack up to the top, a ship out of lives.
  const ends = {
    tetris: 'for (let y = 1; y < 16; y++) TET.board[y] = TET.board[y].map((_, x) => (x === y % 10 ? 0 : "#64748b")); TET.speed = 20;',
    shooter: 'SH.lives = 1; SH.enemies.push({ x: 300, x0: 300, phase: 0, amp: 0, y: 320, vy: 0.5 });',
  };
  for (const id of ['tetris', 'shooter']) {
    for (const w of await idleFrames(p, id, ends[id])) {
      if ('state' in w) console.log(`${id} idle check: ${w.label} (${w.state})`);
      else console.log(`${id} idle check: ${w.label}: ${w.requested} frames requested`);
      if ('requested' in w && w.label !== 'running') idleTotal += w.requested;
    }
  }
  console.log(`idle check: frames requested while ready, paused, hidden or over: ${idleTotal}`);
  const messages = p.problems();
  if (messages.length) console.log(`page messages:\n${messages.join('\n')}`);
  if (idleTotal !== 0 || messages.length) process.exitCode = 1;
} finally {
  await p.context.close();
  await closeBrowser();
}
