// The word builder's and character merge's script time per animation frame (the whole frame
// function: the game check, the board drawn, the next request) in headless Chromium, median
// and p99; and the frames these games request on the real frame clock while ready, running
// without an animation, and paused, which must be none, and after an answer, which must stop
// by themselves.
// node bench/page/word-hg-frame.mjs [frames]
import { openIsolated, closeBrowser, frameLoopSource, stats, fmt, sleep, countFrames } from './lib.mjs';

const FRAMES = Number(process.argv[2] || 5000);
const WARMUP = 300;

// Inside a game's scope: `setup` deals a board and starts its animation state, `frame` is the
// game's frame function, `stamp` restarts the animation at the age `age`.
const measureSource = ({ setup, frame, stamp, period }) => frameLoopSource({
  frames: FRAMES, warmup: WARMUP, setup, before: `const age = (i * 16.7) % ${period}; ${stamp}`,
  frame: `${frame}()`,
});

const CASES = [
  ['word', 'hard, the shake of a full row', {
    setup: `setDiff('word', 'hard'); refreshForGame(); startGame();
      WB.tiles.slice(0, 4).forEach((t, k) => { t.used = true; WB.slots[k] = t.id; }); WB.lock = true;`,
    frame: 'wbAnimFrame', stamp: 'WB.shake = performance.now() - age; WB.animRaf = 0;', period: 440,
  }],
  ['word', 'hard, the flash of a right answer', {
    setup: `setDiff('word', 'hard'); refreshForGame(); startGame();
      WB.tiles.slice(0, 4).forEach((t, k) => { t.used = true; WB.slots[k] = t.id; }); WB.lock = true;`,
    frame: 'wbAnimFrame', stamp: 'WB.flash = performance.now() - age; WB.animRaf = 0;', period: 440,
  }],
  ['hg', 'Chinese, hard, the largest grid, three tiles shaking', {
    setup: `setDiff('hg', 'hard'); applyLang('zh'); refreshForGame(); startGame();
      const big = HG_ZH.reduce((b, e, i) => (e[2].length > HG_ZH[b][2].length ? i : b), 0);
      hgBuildZh(HG_ZH[big], { n: 7, decoys: 5, hints: 1, allow3: true }, null); HG.sel = [0, 1, 2]; HG.lock = true;`,
    frame: 'hgAnimLoop', stamp: 'HG.shakeT = performance.now() - age; HG.animRaf = 0;', period: 460,
  }],
  ['hg', 'Chinese, hard, the "+100" float', {
    setup: `setDiff('hg', 'hard'); applyLang('zh'); refreshForGame(); startGame(); HG.targets[0].done = true;
      HG.targets[0].tiles.forEach((t) => { t.used = true; }); HG.lock = true;`,
    frame: 'hgAnimLoop', stamp: 'HG.flashT = performance.now() - age; HG.animRaf = 0;', period: 530,
  }],
  ['hg', 'English, hard, five letters shaking', {
    setup: `setDiff('hg', 'hard'); applyLang('en'); refreshForGame(); startGame();
      HG.sel = HG.tiles.slice(0, 5).map((t) => t.idx); HG.lock = true;`,
    frame: 'hgAnimLoop', stamp: 'HG.shakeT = performance.now() - age; HG.animRaf = 0;', period: 460,
  }],
];

// An answer in each game, then frames counted on the real clock.
const ANSWER = {
  word: `(() => { for (const ch of WB.answer) { const t = WB.tiles.find((x) => x.ch === ch && !x.used);
    t.used = true; WB.slots[WB.slots.indexOf(null)] = t.id; } wbCheck(); })()`,
  hg: `(() => { const tg = HG.targets[0]; HG.sel = tg.tiles.map((t) => t.idx); hgAfterPick(); })()`,
};

async function idleFrames(id) {
  const p = await openIsolated({ of: id });
  try {
    const window_ = await countFrames(p);
    await p.scope(`setDiff('${id}', 'normal'); applyLang('zh')`);
    const out = [];
    out.push(await window_('ready', 1000));
    await p.scope('startGame()');
    out.push(await window_('running, no animation', 1000));
    await p.scope(ANSWER[id]);
    out.push(await window_('running, an answer (animation, then its step)', 1000));
    out.push(await window_('running, after the answer', 1000));
    await p.scope('pauseGame()');
    out.push(await window_('paused', 1000));
    return { out, problems: p.problems() };
  } finally {
    await p.context.close();
  }
}

let failed = false;
try {
  for (const [id, label, c] of CASES) {
    const p = await openIsolated({ of: id });
    try {
      const r = await p.scope(measureSource(c));
      const s = stats(r.times);
      console.log(`${id} frame, ${label}: ${fmt(s)}`);
      console.log(`  script and rasterising: ${fmt(stats(r.rastered))}`);
      console.log(`  cross-origin isolated ${r.isolated}; target median <= 0.5 ms: ${s.median <= 0.5 ? 'met' : 'MISSED'}`);
      if (s.median > 0.5) failed = true;
      if (p.problems().length) console.log(`page messages:\n${p.problems().join('\n')}`);
    } finally {
      await p.context.close();
    }
  }
  for (const id of ['word', 'hg']) {
    const { out, problems } = await idleFrames(id);
    for (const w of out) console.log(`${id} frames: ${w.label}: ${w.requested} requested, ${w.delivered} delivered`);
    const idle = out.filter((w) => !w.label.includes('an answer')).reduce((a, w) => a + w.requested, 0);
    console.log(`${id} frames requested while ready, idle, after the answer or paused: ${idle}`);
    if (idle !== 0) failed = true;
    if (problems.length) console.log(`page messages:\n${problems.join('\n')}`);
  }
} finally {
  await closeBrowser();
}
await sleep(0);
if (failed) process.exitCode = 1;
