// Number sliding puzzle: a square board of numbered tiles and one blank; a tile next to the
// blank slides into it. Boards are shuffled by a random walk of the blank from the solved
// order, so every board can be solved. Each solve raises the level; the game never scores.

const PZ_DIFFS = {
  easy: { n: 3, shuf: 35 },
  normal: { n: 4, shuf: 120 },
  hard: { n: 5, shuf: 260 },
};
const PZ_GAPS = { 3: 12, 4: 8, 5: 6 };
const PZ_COLORS = ['#38bdf8', '#34d399', '#fbbf24', '#fb923c', '#a78bfa', '#f472b6',
  '#22d3ee', '#818cf8', '#f87171', '#2dd4bf', '#c084fc', '#facc15'];

const PZ = {
  n: 3,
  tiles: [],
  moves: 0,
  over: false,
  level: 1,
};

function pzCfg() {
  const d = PZ_DIFFS[getDiff('puzzle')];
  return { n: d.n, shuf: d.shuf };
}

function pzSolved() {
  const last = PZ.tiles.length - 1;
  for (let i = 0; i < last; i++) if (PZ.tiles[i] !== i + 1) return false;
  return PZ.tiles[last] === 0;
}

// One random walk of the blank that never steps straight back.
function pzWalk(steps) {
  const n = PZ.n;
  PZ.tiles = [];
  for (let i = 1; i < n * n; i++) PZ.tiles.push(i);
  PZ.tiles.push(0);
  let blank = n * n - 1;
  let prev = -1;
  for (let s = 0; s < steps; s++) {
    const row = Math.floor(blank / n);
    const col = blank % n;
    const all = [];
    if (row > 0) all.push(blank - n);
    if (row < n - 1) all.push(blank + n);
    if (col > 0) all.push(blank - 1);
    if (col < n - 1) all.push(blank + 1);
    const fwd = all.filter(function (p) {
      return p !== prev;
    });
    const opts = fwd.length ? fwd : all;
    const pick = opts[Math.floor(Math.random() * opts.length)];
    prev = blank;
    PZ.tiles[blank] = PZ.tiles[pick];
    PZ.tiles[pick] = 0;
    blank = pick;
  }
}

function pzReset() {
  if (!PZ.level) PZ.level = 1;
  const c = pzCfg();
  PZ.n = c.n;
  do pzWalk(c.shuf);
  while (pzSolved());
  PZ.moves = 0;
  PZ.over = false;
  score = 0;
}

function pzLayout() {
  const n = PZ.n;
  const gap = PZ_GAPS[n];
  const cell = Math.floor((294 - (n - 1) * gap) / n);
  const total = n * cell + (n - 1) * gap;
  return { cell: cell, gap: gap, ox: Math.floor((360 - total) / 2), oy: 44 + Math.floor((360 - 44 - total) / 2), total: total };
}

function pzDraw() {
  const L = pzLayout();
  const n = PZ.n;
  const radius = n === 5 ? 7 : 11;
  // The context is shared with every other game: set what this drawing relies on.
  ctx.globalAlpha = 1;
  ctx.fillStyle = PAL.bg;
  ctx.fillRect(0, 0, 360, 360);
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.font = 'bold ' + Math.floor(0.42 * L.cell) + 'px sans-serif';
  for (let i = 0; i < PZ.tiles.length; i++) {
    const v = PZ.tiles[i];
    const x = L.ox + (i % n) * (L.cell + L.gap);
    const y = L.oy + Math.floor(i / n) * (L.cell + L.gap);
    roundRectPath(x, y, L.cell, L.cell, radius);
    if (v === 0) {
      ctx.fillStyle = 'rgba(148,163,184,.10)';
      ctx.fill();
      continue;
    }
    ctx.fillStyle = PZ_COLORS[(v - 1) % PZ_COLORS.length];
    ctx.fill();
    roundRectPath(x + 3, y + 3, L.cell - 6, Math.max(4, 0.08 * L.cell), 4);
    ctx.fillStyle = 'rgba(255,255,255,.25)';
    ctx.fill();
    ctx.fillStyle = '#fff';
    ctx.fillText(String(v), x + L.cell / 2, y + L.cell / 2 + 1);
  }
  ctx.font = 'bold 15px sans-serif';
  ctx.fillStyle = PAL.ink;
  ctx.textBaseline = 'alphabetic';
  ctx.fillText(t('level.n', { n: PZ.level }) + ' · ' + t('puz.steps', { m: PZ.moves }), 180, 26);
  ctx.textAlign = 'left';
}

function pzSlide(pos) {
  if (PZ.over || paused) return;
  const n = PZ.n;
  const blank = PZ.tiles.indexOf(0);
  const dist = Math.abs(Math.floor(pos / n) - Math.floor(blank / n)) + Math.abs((pos % n) - (blank % n));
  if (dist !== 1) return;
  PZ.tiles[blank] = PZ.tiles[pos];
  PZ.tiles[pos] = 0;
  PZ.moves++;
  pzDraw();
  setHud();
  if (!pzSolved()) {
    setMsg(t('puz.steps', { m: PZ.moves }));
    return;
  }
  PZ.over = true;
  const lv = PZ.level;
  PZ.level++;
  gameOver(t('puz.win', { m: PZ.moves }) + ' · ' + t('level.n', { n: lv }));
}

// Keys reach here only while a run goes on unpaused; every game key keeps its default
// action away, also when no tile can move that way.
function pzKey(k, e) {
  // The way a tile moves into the blank.
  const way = ARROW_KEYS[k];
  if (!way) return;
  e.preventDefault();
  const n = PZ.n;
  const blank = PZ.tiles.indexOf(0);
  const row = Math.floor(blank / n);
  const col = blank % n;
  if (way === 'up' && row < n - 1) pzSlide(blank + n);
  else if (way === 'down' && row > 0) pzSlide(blank - n);
  else if (way === 'left' && col < n - 1) pzSlide(blank + 1);
  else if (way === 'right' && col > 0) pzSlide(blank - 1);
}

// A tile owns the gap to its right and below it, so one gap's strip beyond the board's
// right and bottom edges still counts for the last column and row.
cv.addEventListener('click', function (e) {
  if (game !== 'puzzle' || paused) return;
  if (!running) {
    startGame();
    return;
  }
  if (PZ.over) return;
  const L = pzLayout();
  const p = canvasPoint(e);
  const col = Math.floor((p.x - L.ox) / (L.cell + L.gap));
  const row = Math.floor((p.y - L.oy) / (L.cell + L.gap));
  if (col < 0 || row < 0 || col >= PZ.n || row >= PZ.n) return;
  pzSlide(row * PZ.n + col);
});

GAMES.puzzle = {
  ready() {
    PZ.level = 1;
    pzReset();
    pzDraw();
  },
  start() {
    pzReset();
    pzDraw();
  },
  draw: pzDraw,
  key: pzKey,
};
