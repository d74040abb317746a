// Card memory and the sliding puzzle: script time of each single input's work in headless
// Chromium (a click's turn or slide with its drawing, a key's slide, a peek's end, a start),
// median and p99; and the frames requested while ready, running idle, paused or over, which
// must be none (neither game has a frame loop).
// node bench/page/memory-puzzle-input.mjs [inputs]
import { openIsolated, closeBrowser, stats, sleep } from './lib.mjs';

const INPUTS = Number(process.argv[2] || 5000);

const p = await openIsolated();
const { page } = p;
const inGame = (id, src) => page.evaluate(([g, s]) => window.__nubrikGames[g](s), [id, src]);

// Page-side helpers, defined once in each game's scope: a timed input (its script time, then
// the same with the canvas rasterised through a 1-pixel read-back) and a click at a point in
// drawing units as the user's mouse would give it. Between two inputs of a user the browser
// has laid the page out again; the layout is brought up to date before each input likewise,
// so that the previous input's text changes are not billed to the next one.
const HELPERS = `
  window.__timed = (fn) => {
    document.body.offsetHeight;
    const t0 = performance.now();
    fn();
    const t1 = performance.now();
    ctx.getImageData(0, 0, 1, 1);
    return [t1 - t0, performance.now() - t0];
  };
  window.__click = (x, y) => {
    const b = cv.getBoundingClientRect();
    cv.dispatchEvent(new MouseEvent('click', { bubbles: true,
      clientX: Math.round(b.left + x * b.width / 360), clientY: Math.round(b.top + y * b.height / 360) }));
  };
  0`;

// Memory on hard (20 cards): random plays by click, each click timed; a mismatch's peek end
// is called at once (timed) rather than waited for; every completed round starts again by a
// timed click.
const memorySource = (inputs) => `(() => {
  switchGame('memory');
  setDiff('memory', 'hard');
  refreshForGame();
  const out = { turn: [], pair: [], miss: [], peekEnd: [], last: [], start: [] };
  const centre = (i) => { const L = memLayout(); const c = memCardAt(L, i); return [c.x + L.cw / 2, c.y + L.ch / 2]; };
  const realTimeout = window.setTimeout;
  let pending = null;
  window.setTimeout = (fn, ms, arg) => { pending = () => fn(arg); return 1; };
  try {
    for (let n = 0; n < ${inputs};) {
      if (!running) { out.start.push(__timed(() => __click(180, 200))); n++; continue; }
      if (pending) { const p = pending; pending = null; out.peekEnd.push(__timed(p)); n++; continue; }
      const hidden = MEM.cards.map((c, i) => (c.open || c.matched ? -1 : i)).filter((i) => i >= 0);
      const i = hidden[Math.floor(Math.random() * hidden.length)];
      const second = MEM.flip.length === 1;
      const before = MEM.matched;
      const r = __timed(() => __click(...centre(i)));
      n++;
      if (!second) out.turn.push(r);
      else if (!running) out.last.push(r);
      else if (MEM.matched > before) out.pair.push(r);
      else out.miss.push(r);
    }
  } finally {
    window.setTimeout = realTimeout;
  }
  refreshForGame();
  return out;
})()`;

// The puzzle on hard (5 × 5): slides by click and by key into random directions, each
// timed, with the solving slide forced now and then; each solve starts again by a click.
const puzzleSource = (inputs) => `(() => {
  switchGame('puzzle');
  setDiff('puzzle', 'hard');
  refreshForGame();
  const out = { click: [], key: [], solve: [], start: [], restart: [] };
  const keys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'];
  const centre = (i) => { const L = pzLayout(); return [L.ox + (i % 5) * (L.cell + L.gap) + L.cell / 2, L.oy + Math.floor(i / 5) * (L.cell + L.gap) + L.cell / 2]; };
  for (let n = 0; n < ${inputs}; n++) {
    if (!running) { out.start.push(__timed(() => __click(180, 200))); continue; }
    if (n % 97 === 0) { out.restart.push(__timed(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'r', bubbles: true, cancelable: true })))); continue; }
    if (n % 211 === 0) {
      PZ.tiles = []; for (let i = 1; i < 25; i++) PZ.tiles.push(i); PZ.tiles.push(0);
      PZ.tiles[24] = 24; PZ.tiles[23] = 0;
      out.solve.push(__timed(() => __click(...centre(24))));
      continue;
    }
    if (n % 2) {
      const k = keys[Math.floor(Math.random() * 4)];
      out.key.push(__timed(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }))));
    } else {
      const blank = PZ.tiles.indexOf(0);
      const next = [blank - 5, blank + 5, blank % 5 ? blank - 1 : -1, blank % 5 < 4 ? blank + 1 : -1].filter((p) => p >= 0 && p < 25);
      out.click.push(__timed(() => __click(...centre(next[Math.floor(Math.random() * next.length)]))));
    }
  }
  refreshForGame();
  return out;
})()`;

const f = (v) => v.toFixed(3);
function report(game, out) {
  const all = [];
  for (const [label, rs] of Object.entries(out)) {
    if (!rs.length) continue;
    const script = stats(rs.map((r) => r[0]));
    const raster = stats(rs.map((r) => r[1]));
    all.push(...rs.map((r) => r[0]));
    console.log(`${game} ${label}: script median ${f(script.median)} / p99 ${f(script.p99)} / max ${f(script.max)} ms; ` +
      `with rasterising ${f(raster.median)} / ${f(raster.p99)} ms (${script.n} inputs)`);
  }
  const s = stats(all);
  const met = s.median <= 0.5 && s.p99 <= 2;
  console.log(`${game} every input: script median ${f(s.median)} ms, p99 ${f(s.p99)} ms; ` +
    `target median <= 0.5, p99 <= 2: ${met ? 'met' : 'MISSED'}`);
  return met;
}

// Frame requests on the real frame clock and real timers, per run state, for one game.
async function idleFrames(id, play) {
  await inGame(id, `(() => {
    window.__req = 0;
    if (!window.__realRaf) {
      window.__realRaf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => { window.__req++; return window.__realRaf(cb); };
    }
    switchGame('${id}');
    setDiff('${id}', 'normal');
    refreshForGame();
  })()`);
  const count = () => page.evaluate(() => window.__req);
  const span = async (label, ms) => {
    const a = await count();
    await sleep(ms);
    return { label, requested: (await count()) - a };
  };
  const out = [await span('ready', 1000)];
  await inGame(id, 'startGame()');
  await inGame(id, play);
  out.push(await span('running, no input', 1000));
  await inGame(id, 'pauseGame()');
  out.push(await span('paused', 1000));
  await inGame(id, 'resumeGame(); gameOver("-")');
  out.push(await span('over', 1000));
  return out;
}

let ok = true;
try {
  for (const id of ['memory', 'puzzle']) await inGame(id, HELPERS);
  ok = report('memory (hard, 20 cards)', await inGame('memory', memorySource(INPUTS))) && ok;
  ok = report('puzzle (hard, 5 x 5)', await inGame('puzzle', puzzleSource(INPUTS))) && ok;
  // A mismatch is left showing, so the peek's timer runs out during the idle span.
  const mismatch = `(() => { const s = MEM.cards.map((c) => c.sym); memTurn(0); memTurn(s.findIndex((x) => x !== s[0])); })()`;
  const idle = [...(await idleFrames('memory', mismatch)).map((w) => ['memory', w]),
    ...(await idleFrames('puzzle', "document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }))")).map((w) => ['puzzle', w])];
  let total = 0;
  for (const [g, w] of idle) {
    console.log(`idle check: ${g} ${w.label}: ${w.requested} frames requested`);
    total += w.requested;
  }
  console.log(`idle check: frames requested in all of these: ${total}`);
  if (total !== 0) ok = false;
  const own = p.problems();
  if (own.length) {
    console.log(`page messages:\n${own.join('\n')}`);
    ok = false;
  }
} finally {
  await p.context.close();
  await closeBrowser();
}
if (!ok) process.exitCode = 1;
