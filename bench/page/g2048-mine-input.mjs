// The two turn-based board games' work per input and per animation frame, in headless
// Chromium (performance.now(), median and p99), and the frames they request while idle,
// paused or over, which must be none.
//   2048: move() (the key's or swipe's work) and each frame of the 210 ms slide, on boards
//     kept full of tiles by random play;
//   minesweeper: the largest flood (a 12 × 12 board cleared by its first dig) and the loss
//     (every mine opened and the board redrawn), each as the whole click handler.
// node bench/page/g2048-mine-input.mjs [samples]
//
import { openIsolated, closeBrowser, countFrames, stats, fmt, sleep } from './lib.mjs';

const SAMPLES = Number(process.argv[2] || 3000);

// In the 2048 scope. Frames are driven by hand, 16.7 ms apart, with frame requests stubbed;
// each frame's drawing is rasterised (a 1-pixel read-back) before the next, outside the timing.
function g2048Source(samples) {
  return `(() => {
    const realRaf = window.requestAnimationFrame;
    window.requestAnimationFrame = () => 1;
    const moves = [];
    const huds = [];
    // The share of the shell's setHud (the score bump's forced layout) in each move.
    const realHud = setHud;
    let hudTime = 0;
    setHud = () => { const a = performance.now(); realHud(); hudTime += performance.now() - a; };
    const frames = [];
    const rastered = [];
    let boards = 0;
    let tilesSeen = 0;
    const dirs = ['left', 'up', 'right', 'down'];
    try {
      setDiff('g2048', 'hard');
      switchGame('g2048');
      startGame();
      for (let i = 0; moves.length < ${samples}; i++) {
        if (GM.over) { boards++; restartCurrent(); }
        // A key comes after the page was laid out; the score bump's own layout read then
        // pays only for this move's changes.
        document.body.getBoundingClientRect();
        hudTime = 0;
        const t0 = performance.now();
        move(dirs[Math.floor(Math.random() * 4)]);
        const t1 = performance.now();
        if (!GM.anim) continue;
        moves.push(t1 - t0);
        huds.push(hudTime);
        tilesSeen += GM.board.flat().filter((v) => v).length;
        let now = GM.anim.t0;
        while (GM.anim) {
          now += 1000 / 60;
          const a = performance.now();
          step2048Anim(now);
          const b = performance.now();
          ctx.getImageData(0, 0, 1, 1);
          const c = performance.now();
          frames.push(b - a);
          rastered.push(c - a);
        }
      }
    } finally {
      window.requestAnimationFrame = realRaf;
      setHud = realHud;
    }
    return { moves, huds, frames, rastered, boards, meanTiles: tilesSeen / moves.length, isolated: crossOriginIsolated };
  })()`;
}

// In the minesweeper scope: the click handler on synthetic clicks at a cell's middle.
function mineSource(samples) {
  return `(() => {
    const box = cv.getBoundingClientRect();
    const click = (r, c) => ({ clientX: box.left + (c + 0.5) * box.width / M.cols, clientY: box.top + (r + 0.5) * box.height / M.rows });
    // A real click comes after the page has been laid out; the new board's HUD and message
    // changes are laid out here first, so the handler's box read does not pay for them.
    const settle = () => document.body.getBoundingClientRect();
    const real = Math.random;
    const flood = [];
    const floodRaster = [];
    const loss = [];
    const lossRaster = [];
    let opened = 0;
    let revealed = 0;
    try {
      switchGame('mine');
      // Easy from level 5: 12 × 12 with its fewest mines, 22. With the source stuck at 0 they
      // lie on the first free cells, so the dig in the far corner opens all 122 safe cells.
      setDiff('mine', 'easy');
      for (let i = 0; i < ${samples}; i++) {
        refreshForGame();
        M.level = 5;
        startGame();
        Math.random = () => 0;
        settle();
        const t0 = performance.now();
        mineDig(click(11, 11));
        const t1 = performance.now();
        ctx.getImageData(0, 0, 1, 1);
        const t2 = performance.now();
        Math.random = real;
        opened = M.openCount;
        flood.push(t1 - t0);
        floodRaster.push(t2 - t0);
      }
      // Hard at level 20: 39 mines. A random board, a first dig, 20 flags, then a mine dug.
      setDiff('mine', 'hard');
      for (let i = 0; i < ${samples}; i++) {
        refreshForGame();
        M.level = 20;
        startGame();
        mineDig(click(6, 6));
        const cells = [];
        M.grid.forEach((row, r) => row.forEach((x, c) => { if (!x.open) cells.push([r, c, x.mine]); }));
        cells.slice(0, 20).forEach(([r, c]) => { M.grid[r][c].flag = true; M.flags++; });
        const mine = cells.find(([r, c, m]) => m && !M.grid[r][c].flag);
        if (M.over || !mine) continue;
        ctx.getImageData(0, 0, 1, 1);
        settle();
        const t0 = performance.now();
        mineDig(click(mine[0], mine[1]));
        const t1 = performance.now();
        ctx.getImageData(0, 0, 1, 1);
        const t2 = performance.now();
        revealed = M.grid.flat().filter((x) => x.mine && x.open).length;
        loss.push(t1 - t0);
        lossRaster.push(t2 - t0);
      }
    } finally {
      Math.random = real;
    }
    return { flood, floodRaster, loss, lossRaster, opened, revealed };
  })()`;
}

const target = (o) => (o.median <= 0.5 && o.p99 <= 2 ? 'met' : 'MISSED');

// Counts, on the real frame clock, the frames requested in each window, by game and state.
async function idleFrames(p) {
  const frames = await countFrames(p);
  const out = [];
  const idle = async (label, ms = 1000) => out.push(await frames(label, ms));
  await p.scope("setDiff('g2048', 'normal'); switchGame('g2048')");
  await idle('2048 ready');
  await p.scope('startGame()');
  await idle('2048 running, no move');
  await p.gameScope('g2048', "move('left') || move('right') || move('up') || move('down')");
  await sleep(400);
  await idle('2048 running, after the slide');
  await p.gameScope('g2048', "stop2048Anim(); GM.board = GM.board.map((row) => row.map(() => 0)); GM.board[0][0] = 2; move('right')");
  await p.scope('pauseGame()');
  await idle('2048 paused during a slide');
  await p.scope('resumeGame()');
  await p.gameScope('g2048', "stop2048Anim(); GM.board = [[2, 2, 8, 16], [32, 64, 128, 256], [4, 8, 16, 32], [64, 128, 256, 512]]; move('left')");
  await sleep(400);
  await idle(`2048 over (${await p.scope('runState')})`);
  await p.scope("setDiff('mine', 'normal'); switchGame('mine')");
  await idle('mine ready');
  await p.gameScope('mine', 'startGame(); mineDig({ clientX: cv.getBoundingClientRect().left + 5, clientY: cv.getBoundingClientRect().top + 5 })');
  await idle('mine running');
  await p.scope('pauseGame()');
  await idle('mine paused');
  await p.scope('resumeGame()');
  await p.gameScope('mine', `(() => { const at = M.grid.flat().findIndex((x) => x.mine && !x.open);
    const box = cv.getBoundingClientRect();
    mineDig({ clientX: box.left + (at % 9 + 0.5) * box.width / 9, clientY: box.top + (Math.floor(at / 9) + 0.5) * box.height / 9 }); })()`);
  await idle(`mine over (${await p.scope('runState')})`);
  return out;
}

const p = await openIsolated();
try {
  const g = await p.gameScope('g2048', g2048Source(SAMPLES));
  console.log(`2048 move (a key's or swipe's work): ${fmt(stats(g.moves))}; target ${target(stats(g.moves))}`);
  console.log(`  of which the HUD update with the score bump: ${fmt(stats(g.huds))}`);
  console.log(`2048 slide frame, script: ${fmt(stats(g.frames))}; target ${target(stats(g.frames))}`);
  console.log(`2048 slide frame, script and rasterising: ${fmt(stats(g.rastered))}`);
  console.log(`  hard, random moves; ${g.meanTiles.toFixed(1)} tiles on the board on average, ${g.boards} boards ended; ` +
    `cross-origin isolated ${g.isolated}`);
  const m = await p.gameScope('mine', mineSource(SAMPLES));
  console.log(`mine largest flood (first dig clears ${m.opened} cells of 12 x 12): ${fmt(stats(m.flood))}; target ${target(stats(m.flood))}`);
  console.log(`  script and rasterising: ${fmt(stats(m.floodRaster))}`);
  console.log(`mine loss (${m.revealed} mines opened, 12 x 12, 20 flags): ${fmt(stats(m.loss))}; target ${target(stats(m.loss))}`);
  console.log(`  script and rasterising: ${fmt(stats(m.lossRaster))}`);
  const idle = await idleFrames(p);
  for (const w of idle) console.log(`idle check: ${w.label}: ${w.requested} frames requested`);
  const total = idle.reduce((a, w) => a + w.requested, 0);
  console.log(`idle check: frames requested while idle, paused or over: ${total}`);
  if (p.problems().length) console.log(`page messages:\n${p.problems().join('\n')}`);
  if (total !== 0) process.exitCode = 1;
} finally {
  await p.context.close();
  await closeBrowser();
}
