// Sudoku on 4 × 4, 6 × 6 and 9 × 9. Each puzzle is made afresh: a random complete grid, then
// cells blanked in random order while the puzzle keeps exactly one solution. Grid and counter
// work on row, column and box bit masks over a flat grid; they draw the same random numbers in
// the same order as a plain backtracking over the rows would, so a seed gives the same puzzle.

const SU_DIFFS = {
  easy: { n: 4, boxR: 2, boxC: 2, blanks: 6, cell: 60, digit: 30, boxLine: 2.5, hint: 16 },
  normal: { n: 6, boxR: 2, boxC: 3, blanks: 18, cell: 46, digit: 25, boxLine: 2, hint: 16 },
  hard: { n: 9, boxR: 3, boxC: 3, blanks: 50, cell: 34, digit: 19, boxLine: 2, hint: 17 },
};

const SU = {
  n: 4,
  boxR: 2,
  boxC: 2,
  board: [],
  given: [],
  sel: -1,
  level: 1,
};

const SU_BITS = new Uint8Array(1 << 10);
for (let m = 1; m < SU_BITS.length; m++) SU_BITS[m] = SU_BITS[m >> 1] + (m & 1);

function suCfg() {
  return SU_DIFFS[getDiff('sudoku')];
}

function suRow(n) {
  return SU_DIFFS[n === 4 ? 'easy' : n === 6 ? 'normal' : 'hard'];
}

// A flat grid with its masks: bit d set in rows[r] when row r holds digit d, likewise for
// columns and boxes.
function suGrid(n, boxR, boxC) {
  const cells = n * n;
  const rowOf = new Uint8Array(cells);
  const colOf = new Uint8Array(cells);
  const boxOf = new Uint8Array(cells);
  for (let i = 0; i < cells; i++) {
    const r = Math.floor(i / n);
    const c = i % n;
    rowOf[i] = r;
    colOf[i] = c;
    boxOf[i] = Math.floor(r / boxR) * (n / boxC) + Math.floor(c / boxC);
  }
  return {
    n, cells, rowOf, colOf, boxOf,
    v: new Uint8Array(cells), rows: new Uint16Array(n), cols: new Uint16Array(n), boxes: new Uint16Array(n),
  };
}

function suSet(g, i, d) {
  const bit = 1 << d;
  g.v[i] = d;
  g.rows[g.rowOf[i]] |= bit;
  g.cols[g.colOf[i]] |= bit;
  g.boxes[g.boxOf[i]] |= bit;
}

function suClear(g, i) {
  const bit = ~(1 << g.v[i]);
  g.v[i] = 0;
  g.rows[g.rowOf[i]] &= bit;
  g.cols[g.colOf[i]] &= bit;
  g.boxes[g.boxOf[i]] &= bit;
}

function suUsed(g, i) {
  return g.rows[g.rowOf[i]] | g.cols[g.colOf[i]] | g.boxes[g.boxOf[i]];
}

function suToRows(g) {
  const out = [];
  for (let r = 0; r < g.n; r++) out.push(Array.from(g.v.subarray(r * g.n, (r + 1) * g.n)));
  return out;
}

function suFromRows(grid, n, boxR, boxC) {
  const g = suGrid(n, boxR, boxC);
  for (let r = 0; r < n; r++) {
    for (let c = 0; c < n; c++) if (grid[r][c]) suSet(g, r * n + c, grid[r][c]);
  }
  return g;
}

// Fills cell `pos` and on; every visit of a cell shuffles its digits afresh.
function suFill(g, pos) {
  if (pos === g.cells) return true;
  const digits = [];
  for (let d = 1; d <= g.n; d++) digits.push(d);
  hgShuffle(digits);
  const used = suUsed(g, pos);
  for (const d of digits) {
    if (used & (1 << d)) continue;
    suSet(g, pos, d);
    if (suFill(g, pos + 1)) return true;
    suClear(g, pos);
  }
  return false;
}

// Completions of the flat grid, counted no further than `limit`; branches on the first blank
// with the fewest candidates.
function suCount(g, limit) {
  const full = ((1 << (g.n + 1)) - 1) & ~1;
  let at = -1;
  let fewest = 99;
  let free = 0;
  for (let i = 0; i < g.cells; i++) {
    if (g.v[i]) continue;
    const m = full & ~suUsed(g, i);
    const k = SU_BITS[m];
    if (!k) return 0;
    if (k < fewest) {
      fewest = k;
      at = i;
      free = m;
    }
  }
  if (at < 0) return 1;
  let total = 0;
  for (let d = 1; d <= g.n && total < limit; d++) {
    if (!(free & (1 << d))) continue;
    suSet(g, at, d);
    total += suCount(g, limit - total);
    suClear(g, at);
  }
  return total;
}

function suCountSol(grid, n, boxR, boxC, limit) {
  return suCount(suFromRows(grid, n, boxR, boxC), limit);
}

function suIsValid(grid, n, boxR, boxC) {
  const g = suGrid(n, boxR, boxC);
  for (let r = 0; r < n; r++) {
    for (let c = 0; c < n; c++) {
      const d = grid[r][c];
      const i = r * n + c;
      if (!d || suUsed(g, i) & (1 << d)) return false;
      suSet(g, i, d);
    }
  }
  return true;
}

// The puzzle as a flat grid and its given marks, from the current random sequence.
function suMake(n, boxR, boxC, target) {
  const g = suGrid(n, boxR, boxC);
  suFill(g, 0);
  const given = new Array(g.cells).fill(true);
  const order = [];
  for (let i = 0; i < g.cells; i++) order.push(i);
  hgShuffle(order);
  let blanked = 0;
  for (let k = 0; k < order.length && blanked < target; k++) {
    const i = order[k];
    const d = g.v[i];
    suClear(g, i);
    if (suCount(g, 2) !== 1) suSet(g, i, d);
    else {
      given[i] = false;
      blanked++;
    }
  }
  return { g, given };
}

function suGen() {
  const cfg = suCfg();
  SU.n = cfg.n;
  SU.boxR = cfg.boxR;
  SU.boxC = cfg.boxC;
  const made = suMake(cfg.n, cfg.boxR, cfg.boxC, cfg.blanks);
  SU.board = suToRows(made.g);
  SU.given = [];
  for (let r = 0; r < cfg.n; r++) SU.given.push(made.given.slice(r * cfg.n, (r + 1) * cfg.n));
  SU.sel = -1;
  score = 0;
}

function suLayout() {
  const cell = suRow(SU.n).cell;
  const total = cell * SU.n;
  return { cell, left: Math.floor((360 - total) / 2), top: 44 + Math.floor((360 - 44 - total) / 2) };
}

// Another cell of the same row, column or box holds v.
function suClashes(r, c, v) {
  const n = SU.n;
  const br = r - (r % SU.boxR);
  const bc = c - (c % SU.boxC);
  for (let k = 0; k < n; k++) {
    if (k !== c && SU.board[r][k] === v) return true;
    if (k !== r && SU.board[k][c] === v) return true;
  }
  for (let rr = br; rr < br + SU.boxR; rr++) {
    for (let cc = bc; cc < bc + SU.boxC; cc++) {
      if ((rr !== r || cc !== c) && SU.board[rr][cc] === v) return true;
    }
  }
  return false;
}

function suInput(v) {
  if (game !== 'sudoku' || !running || paused || SU.sel < 0) return;
  if (v > SU.n) return;
  const r = Math.floor(SU.sel / SU.n);
  const c = SU.sel % SU.n;
  if (SU.board[r][c] === v) return;
  SU.board[r][c] = v;
  score++;
  suDraw();
  setHud();
  if (suClashes(r, c, v)) setMsg(t('su.bad'));
  if (SU.board.some((row) => row.includes(0))) return;
  if (!suIsValid(SU.board, SU.n, SU.boxR, SU.boxC)) {
    setMsg(t('su.bad'));
    return;
  }
  const solved = SU.level;
  SU.level++;
  suDraw();
  gameOver(t('su.done', { lv: solved, s: score }));
}

function suClick(e) {
  if (game !== 'sudoku' || (running && paused)) return;
  if (!running) {
    startGame();
    return;
  }
  const p = canvasPoint(e);
  const L = suLayout();
  const c = Math.floor((p.x - L.left) / L.cell);
  const r = Math.floor((p.y - L.top) / L.cell);
  if (r < 0 || c < 0 || r >= SU.n || c >= SU.n || SU.given[r][c]) return;
  SU.sel = r * SU.n + c;
  suDraw();
}

function suKey(k, e) {
  if (k.length !== 1 || k < '1' || k > '9') return;
  e.preventDefault();
  suInput(Number(k));
}

function suDraw() {
  const n = SU.n;
  const row = suRow(n);
  const L = suLayout();
  const cell = L.cell;
  clearBoard();
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  for (let r = 0; r < SU.board.length; r++) {
    for (let c = 0; c < n; c++) {
      const x = L.left + c * cell;
      const y = L.top + r * cell;
      if (SU.sel === r * n + c) {
        ctx.fillStyle = 'rgba(251,146,60,.22)';
        ctx.fillRect(x + 1, y + 1, cell - 2, cell - 2);
      }
      ctx.globalAlpha = 0.16;
      ctx.strokeStyle = PAL.ink;
      ctx.lineWidth = 1;
      ctx.strokeRect(x, y, cell, cell);
      ctx.globalAlpha = 1;
      const v = SU.board[r][c];
      if (!v) continue;
      const given = SU.given[r][c];
      ctx.font = (given ? 'bold ' : '') + row.digit + 'px sans-serif';
      ctx.fillStyle = given ? PAL.ink : '#f97316';
      ctx.fillText(String(v), x + cell / 2, y + cell / 2 + 1);
    }
  }
  const total = cell * n;
  ctx.globalAlpha = 0.65;
  ctx.strokeStyle = PAL.ink;
  ctx.lineWidth = row.boxLine;
  ctx.beginPath();
  for (let r = 0; r <= n; r += SU.boxR) {
    ctx.moveTo(L.left, L.top + r * cell);
    ctx.lineTo(L.left + total, L.top + r * cell);
  }
  for (let c = 0; c <= n; c += SU.boxC) {
    ctx.moveTo(L.left + c * cell, L.top);
    ctx.lineTo(L.left + c * cell, L.top + total);
  }
  ctx.stroke();
  ctx.globalAlpha = 1;
  ctx.lineWidth = 2;
  ctx.strokeRect(L.left, L.top, total, total);

  ctx.fillStyle = PAL.ink;
  ctx.textBaseline = 'alphabetic';
  ctx.font = 'bold ' + row.hint + 'px sans-serif';
  ctx.fillText(t('su.hint'), 180, 30);
  ctx.textAlign = 'left';
  ctx.font = 'bold 14px sans-serif';
  ctx.fillText(t('level.n', { n: SU.level }), 10, 26);
}

cv.addEventListener('click', suClick);

GAMES.sudoku = {
  ready() {
    SU.level = 1;
    suGen();
    suDraw();
  },
  start() {
    suGen();
    suDraw();
  },
  draw: suDraw,
  key: suKey,
};
