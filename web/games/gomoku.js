// Five in a row against the computer. The player is black and moves first; the computer
// answers after a short delay with a win, a block, or a choice among the best-rated points
// (easy) or an alpha-beta search below them (normal, hard).
//
// The search runs on an engine of flat typed arrays: per-window stone counts, the board value
// and every point's rating are kept by delta on each trial stone, all in whole numbers, so
// they are bit-identical to recomputing them from the board. Candidates are picked by a
// stable selection (row-major on equal ratings). A transposition table, keyed exactly by the
// trial stones, only stores bounds of the same tree, so no root value can change.

const GM_DIRS = [[1, 0], [0, 1], [1, 1], [1, -1]];
// Value of a five-window free of the other side, by own stones. The seventh entry is read
// only for occupied points, whose ratings are never used.
const GM_TBL = [0, 2, 22, 260, 3200, 600000, 0];
const GM_SIX = 220000;
const GM_PLAYER_WEIGHT = 1.1;
const GM_RATE_WEIGHT = 0.92;
const GM_WIN = 1000000;
const GM_WIN_DEPTH = 500;
const GM_DELAY = 180;
const GM_FIND_LIMIT = 81;
const GM_DIFFS = {
  easy: { size: 9, s: 34, stars: [[2, 2], [2, 6], [4, 4], [6, 2], [6, 6]], pick: 4 },
  normal: { size: 11, s: 29, stars: [[2, 2], [2, 8], [5, 5], [8, 2], [8, 8]], roots: 8, depth: 2 },
  hard: { size: 13, s: 24, stars: [[3, 3], [3, 9], [6, 6], [9, 3], [9, 9]], roots: 8, depth: 5 },
};

const GM = {
  size: 9,
  board: [],
  turn: 'player',
  over: false,
  hover: null,
  last: null,
  gen: 0,
  timer: 0,
};

function gmDiffRow(size) {
  return size === 9 ? GM_DIFFS.easy : size === 13 ? GM_DIFFS.hard : GM_DIFFS.normal;
}

function gmLayout() {
  const s = gmDiffRow(GM.size).s;
  const span = (GM.size - 1) * s;
  return { s, span, left: Math.floor((360 - span) / 2), top: 44 };
}

function gmReset() {
  GM.size = GM_DIFFS[getDiff('gomoku')].size;
  GM.board = [];
  for (let r = 0; r < GM.size; r++) GM.board.push(new Array(GM.size).fill(0));
  GM.turn = 'player';
  GM.over = false;
  GM.hover = null;
  GM.last = null;
  GM.gen++;
  if (GM.timer) clearTimeout(GM.timer);
  GM.timer = 0;
  score = 0;
}

function gmCheckWinAt(board, r, c, who) {
  const n = board.length;
  for (const [dr, dc] of GM_DIRS) {
    let count = 1;
    for (const sign of [1, -1]) {
      for (let k = 1; k <= 4; k++) {
        const rr = r + sign * k * dr;
        const cc = c + sign * k * dc;
        if (rr < 0 || cc < 0 || rr >= n || cc >= n || board[rr][cc] !== who) break;
        count++;
      }
    }
    if (count >= 5) return true;
  }
  return false;
}

// Own and other stones in `len` points of a line from `from`, as own + 8 × other.
function gmWindowStones(line, from, len, me, opp) {
  let v = 0;
  for (let k = from; k < from + len; k++) v += line[k] === me ? 1 : line[k] === opp ? 8 : 0;
  return v;
}

function gmLineScore(line, me, opp) {
  let v = 0;
  for (let i = 0; i + 5 <= line.length; i++) {
    const w = gmWindowStones(line, i, 5, me, opp);
    if (w > 0 && w < 8) v += GM_TBL[w];
  }
  for (let i = 0; i + 6 <= line.length; i++) {
    if (gmWindowStones(line, i, 6, me, opp) === 4 && (line[i] === 0 || line[i + 5] === 0)) v += GM_SIX;
  }
  return v;
}

// Both sides' totals of the line values over every line of at least five points.
function gmLineTotals(board) {
  const n = board.length;
  const lines = [];
  for (let i = 0; i < n; i++) {
    lines.push(board[i], board.map((row) => row[i]));
  }
  for (let d = 4 - n + 1; d <= n - 5; d++) {
    const down = [];
    const up = [];
    for (let r = 0; r < n; r++) {
      if (r + d >= 0 && r + d < n) down.push(board[r][r + d]);
      if (n - 1 - r + d >= 0 && n - 1 - r + d < n) up.push(board[r][n - 1 - r + d]);
    }
    lines.push(down, up);
  }
  let a = 0;
  let p = 0;
  for (const line of lines) {
    a += gmLineScore(line, 2, 1);
    p += gmLineScore(line, 1, 2);
  }
  return { a, p };
}

function gmBoardFull(board) {
  return board.every((row) => row.every((v) => v !== 0));
}

// ---- the engine ----

// Window geometry by board size: the points of every five- and six-window, and for each point
// the windows through it.
const gmGeometry = {};
function gmGeometryFor(n) {
  if (gmGeometry[n]) return gmGeometry[n];
  const make = (len) => {
    const pts = [];
    for (const [dr, dc] of GM_DIRS) {
      for (let r = 0; r < n; r++) {
        for (let c = 0; c < n; c++) {
          const er = r + (len - 1) * dr;
          const ec = c + (len - 1) * dc;
          if (er < 0 || ec < 0 || er >= n || ec >= n) continue;
          for (let k = 0; k < len; k++) pts.push((r + k * dr) * n + c + k * dc);
        }
      }
    }
    const cells = Int16Array.from(pts);
    const count = cells.length / len;
    const per = new Int32Array(n * n + 1);
    for (let i = 0; i < cells.length; i++) per[cells[i] + 1]++;
    for (let i = 0; i < n * n; i++) per[i + 1] += per[i];
    const through = new Int32Array(cells.length);
    const fill = per.slice(0, n * n);
    for (let w = 0; w < count; w++) {
      for (let k = 0; k < len; k++) through[fill[cells[w * len + k]]++] = w;
    }
    return { cells, count, start: per, through };
  };
  const near = [];
  const nearStart = new Int32Array(n * n + 1);
  for (let r = 0; r < n; r++) {
    for (let c = 0; c < n; c++) {
      for (let rr = Math.max(0, r - 2); rr <= Math.min(n - 1, r + 2); rr++) {
        for (let cc = Math.max(0, c - 2); cc <= Math.min(n - 1, c + 2); cc++) {
          if (rr !== r || cc !== c) near.push(rr * n + cc);
        }
      }
      nearStart[r * n + c + 1] = near.length;
    }
  }
  gmGeometry[n] = { n, w5: make(5), w6: make(6), near: Int16Array.from(near), nearStart };
  return gmGeometry[n];
}

// The engine's position: points, counts per window and side, neighbour counts, both sides'
// line totals and ratings.
const GE = {
  g: null, n: 0, cell: null, nb: null, k5: null, k6: null, r1: null, r2: null,
  a: 0, p: 0, stones: 0,
  stack: new Int16Array(16), keyBuf: new Int32Array(16), depthOf: 0, tt: new Map(),
  candIdx: [], candRate: [],
};
for (let i = 0; i < 16; i++) {
  GE.candIdx.push(new Int16Array(GM_FIND_LIMIT));
  GE.candRate.push(new Float64Array(GM_FIND_LIMIT));
}

// Rating contribution of a five-window to a point for `who`, from its counts (own, other).
function gmRateOf(own, other) {
  return other ? 0 : GM_TBL[own + 1];
}

function gmLoad(board) {
  const n = board.length;
  const g = gmGeometryFor(n);
  GE.g = g;
  GE.n = n;
  if (!g.cell) {
    g.cell = new Uint8Array(n * n);
    g.nb = new Uint8Array(n * n);
    g.k5 = new Uint8Array(g.w5.count * 2);
    g.k6 = new Uint8Array(g.w6.count * 2);
    g.r1 = new Int32Array(n * n);
    g.r2 = new Int32Array(n * n);
  }
  for (const a of [g.cell, g.nb, g.k5, g.k6, g.r1, g.r2]) a.fill(0);
  GE.cell = g.cell;
  GE.nb = g.nb;
  GE.k5 = g.k5;
  GE.k6 = g.k6;
  GE.r1 = g.r1;
  GE.r2 = g.r2;
  GE.a = 0;
  GE.p = 0;
  GE.stones = 0;
  GE.depthOf = 0;
  GE.tt = new Map();
  for (let i = 0; i < g.w5.cells.length; i++) {
    GE.r1[g.w5.cells[i]] += GM_TBL[1];
    GE.r2[g.w5.cells[i]] += GM_TBL[1];
  }
  for (let r = 0; r < n; r++) {
    for (let c = 0; c < n; c++) if (board[r][c]) gmPut(r * n + c, board[r][c], 1);
  }
  const totals = gmLineTotals(board);
  GE.a = totals.a;
  GE.p = totals.p;
}

function gmSixValue(w, own, other) {
  if (other || own !== 4) return 0;
  const cells = GE.g.w6.cells;
  return GE.cell[cells[w * 6]] === 0 || GE.cell[cells[w * 6 + 5]] === 0 ? GM_SIX : 0;
}

// Puts (sign 1) or takes away (sign -1) a `who` stone at point i, keeping every count,
// total and rating in step.
function gmPut(i, who, sign) {
  const g = GE.g;
  const k5 = GE.k5;
  const k6 = GE.k6;
  const oi = who === 1 ? 0 : 1;
  // six-windows: their value also reads the end points, so take the old values first
  const w6 = g.w6;
  let da = 0;
  let dp = 0;
  for (let t = w6.start[i]; t < w6.start[i + 1]; t++) {
    const w = w6.through[t];
    da -= gmSixValue(w, k6[w * 2 + 1], k6[w * 2]);
    dp -= gmSixValue(w, k6[w * 2], k6[w * 2 + 1]);
  }
  GE.cell[i] = sign > 0 ? who : 0;
  for (let t = w6.start[i]; t < w6.start[i + 1]; t++) {
    const w = w6.through[t];
    k6[w * 2 + oi] += sign;
    da += gmSixValue(w, k6[w * 2 + 1], k6[w * 2]);
    dp += gmSixValue(w, k6[w * 2], k6[w * 2 + 1]);
  }
  const w5 = g.w5;
  const cells = w5.cells;
  const r1 = GE.r1;
  const r2 = GE.r2;
  for (let t = w5.start[i]; t < w5.start[i + 1]; t++) {
    const w = w5.through[t];
    const b0 = k5[w * 2];
    const w0 = k5[w * 2 + 1];
    const b1 = who === 1 ? b0 + sign : b0;
    const w1 = who === 2 ? w0 + sign : w0;
    k5[w * 2] = b1;
    k5[w * 2 + 1] = w1;
    da += (b1 ? 0 : GM_TBL[w1]) - (b0 ? 0 : GM_TBL[w0]);
    dp += (w1 ? 0 : GM_TBL[b1]) - (w0 ? 0 : GM_TBL[b0]);
    const d1 = gmRateOf(b1, w1) - gmRateOf(b0, w0);
    const d2 = gmRateOf(w1, b1) - gmRateOf(w0, b0);
    if (d1 || d2) {
      for (let k = w * 5; k < w * 5 + 5; k++) {
        r1[cells[k]] += d1;
        r2[cells[k]] += d2;
      }
    }
  }
  GE.a += da;
  GE.p += dp;
  GE.stones += sign;
  const nb = GE.nb;
  for (let t = g.nearStart[i]; t < g.nearStart[i + 1]; t++) nb[g.near[t]] += sign;
}

function gmEvalBoard() {
  return GE.a - GM_PLAYER_WEIGHT * GE.p;
}

// The board value after a `who` stone at empty point i, without putting it.
function gmEvalAfter(i, who) {
  const g = GE.g;
  const k5 = GE.k5;
  const k6 = GE.k6;
  const oi = who === 1 ? 0 : 1;
  let da = 0;
  let dp = 0;
  const w6 = g.w6;
  for (let t = w6.start[i]; t < w6.start[i + 1]; t++) {
    const w = w6.through[t];
    da -= gmSixValue(w, k6[w * 2 + 1], k6[w * 2]);
    dp -= gmSixValue(w, k6[w * 2], k6[w * 2 + 1]);
  }
  GE.cell[i] = who;
  for (let t = w6.start[i]; t < w6.start[i + 1]; t++) {
    const w = w6.through[t];
    const b = k6[w * 2] + (oi === 0 ? 1 : 0);
    const wh = k6[w * 2 + 1] + (oi === 1 ? 1 : 0);
    da += gmSixValue(w, wh, b);
    dp += gmSixValue(w, b, wh);
  }
  GE.cell[i] = 0;
  const w5 = g.w5;
  for (let t = w5.start[i]; t < w5.start[i + 1]; t++) {
    const w = w5.through[t];
    const b0 = k5[w * 2];
    const w0 = k5[w * 2 + 1];
    const b1 = who === 1 ? b0 + 1 : b0;
    const w1 = who === 2 ? w0 + 1 : w0;
    da += (b1 ? 0 : GM_TBL[w1]) - (b0 ? 0 : GM_TBL[w0]);
    dp += (w1 ? 0 : GM_TBL[b1]) - (w0 ? 0 : GM_TBL[b0]);
  }
  return GE.a + da - GM_PLAYER_WEIGHT * (GE.p + dp);
}

// A `who` stone at empty point i makes five: some five-window through i holds four of its
// stones and none of the other side.
function gmMakesFive(i, who) {
  const w5 = GE.g.w5;
  const k5 = GE.k5;
  const own = who === 1 ? 0 : 1;
  for (let t = w5.start[i]; t < w5.start[i + 1]; t++) {
    const w = w5.through[t];
    if (k5[w * 2 + own] === 4 && k5[w * 2 + 1 - own] === 0) return true;
  }
  return false;
}

function gmRating(i) {
  return GE.r2[i] + GM_RATE_WEIGHT * GE.r1[i];
}

// The first `limit` candidates, best first, equal ratings in row-major order, into the
// buffers of `level`; answers how many.
function gmCandidates(limit, level) {
  const idx = GE.candIdx[level];
  const rate = GE.candRate[level];
  const size = GE.n * GE.n;
  if (GE.stones === 0) {
    idx[0] = (GE.n >> 1) * GE.n + (GE.n >> 1);
    rate[0] = 0;
    return 1;
  }
  const cell = GE.cell;
  const nb = GE.nb;
  let count = 0;
  for (let i = 0; i < size; i++) {
    if (cell[i] !== 0 || nb[i] === 0) continue;
    const v = GE.r2[i] + GM_RATE_WEIGHT * GE.r1[i];
    if (count === limit && !(v > rate[limit - 1])) continue;
    let j = count < limit ? count++ : limit - 1;
    while (j > 0 && rate[j - 1] < v) {
      rate[j] = rate[j - 1];
      idx[j] = idx[j - 1];
      j--;
    }
    rate[j] = v;
    idx[j] = i;
  }
  return count;
}

// The first candidate among the first `limit` where a `who` stone makes five, or -1: the
// best-rated winning point (the first in row-major order among equals), if it ranks within
// the limit.
function gmFindWin(who, limit) {
  if (GE.stones === 0) return -1;
  const size = GE.n * GE.n;
  let best = -1;
  let bestRate = 0;
  for (let i = 0; i < size; i++) {
    if (GE.cell[i] !== 0 || GE.nb[i] === 0 || !gmMakesFive(i, who)) continue;
    const v = gmRating(i);
    if (best < 0 || v > bestRate) {
      best = i;
      bestRate = v;
    }
  }
  if (best < 0) return -1;
  let rank = 0;
  for (let i = 0; i < size; i++) {
    if (GE.cell[i] !== 0 || GE.nb[i] === 0) continue;
    const v = gmRating(i);
    if (v > bestRate || (v === bestRate && i < best)) rank++;
  }
  return rank < limit ? best : -1;
}

// The trial stones on the stack, as one exact number: the computer's sorted, then the
// player's sorted, each point + 1 in a byte (at most six stones: 48 bits).
function gmKey(count) {
  const st = GE.stack;
  const sorted = GE.keyBuf;
  let m = 0;
  for (let from = 0; from < 2; from++) {
    const first = m;
    for (let k = from; k < count; k += 2) {
      const v = st[k] + 1;
      let j = m++;
      while (j > first && sorted[j - 1] > v) {
        sorted[j] = sorted[j - 1];
        j--;
      }
      sorted[j] = v;
    }
  }
  let key = 0;
  for (let k = 0; k < m; k++) key = key * 256 + sorted[k];
  return key;
}

function gmSearch(depth, alpha, beta, turn) {
  const ply = GE.depthOf;
  const key = ply <= 6 ? gmKey(ply) : -1;
  if (key >= 0) {
    const hit = GE.tt.get(key);
    if (hit !== undefined) {
      if (hit.lo >= beta) return hit.lo;
      if (hit.hi <= alpha) return hit.hi;
      if (hit.lo === hit.hi) return hit.lo;
    }
  }
  const limit = depth >= 4 ? 7 : depth === 3 ? 8 : 7;
  const count = gmCandidates(limit, ply);
  if (!count) return gmEvalBoard();
  const idx = GE.candIdx[ply];
  const a0 = alpha;
  const b0 = beta;
  const win = GM_WIN + GM_WIN_DEPTH * depth;
  let kept = turn === 2 ? -Infinity : Infinity;
  for (let k = 0; k < count; k++) {
    const p = idx[k];
    let v;
    if (gmMakesFive(p, turn)) v = turn === 2 ? win : -win;
    else if (depth <= 1) v = gmEvalAfter(p, turn);
    else {
      gmPut(p, turn, 1);
      GE.stack[ply] = p;
      GE.depthOf = ply + 1;
      v = gmSearch(depth - 1, alpha, beta, 3 - turn);
      GE.depthOf = ply;
      gmPut(p, turn, -1);
    }
    if (turn === 2) {
      if (v > kept) kept = v;
      if (kept > alpha) alpha = kept;
    } else {
      if (v < kept) kept = v;
      if (kept < beta) beta = kept;
    }
    if (alpha >= beta) break;
  }
  if (key >= 0) {
    const hit = GE.tt.get(key) || { lo: -Infinity, hi: Infinity };
    if (kept <= a0) hit.hi = Math.min(hit.hi, kept);
    else if (kept >= b0) hit.lo = Math.max(hit.lo, kept);
    else hit.lo = hit.hi = kept;
    GE.tt.set(key, hit);
  }
  return kept;
}

// The computer's choice on `board` at difficulty `diff`: the point (row, column) and, for
// the searching difficulties, each root candidate's searched value and noisy value.
function gmChoose(board, diff) {
  const n = board.length;
  gmLoad(board);
  const at = (i) => [Math.floor(i / n), i % n];
  const roots = [];
  let pick = gmFindWin(2, GM_FIND_LIMIT);
  if (pick < 0) pick = gmFindWin(1, GM_FIND_LIMIT);
  if (pick < 0 && diff === 'easy') {
    const count = gmCandidates(GM_DIFFS.easy.pick, 0);
    if (count) pick = GE.candIdx[0][Math.floor(Math.random() * count)];
  } else if (pick < 0) {
    const row = GM_DIFFS[diff] || GM_DIFFS.normal;
    const count = gmCandidates(row.roots, 0);
    const idx = GE.candIdx[0].slice(0, count);
    let best = -Infinity;
    let list = [];
    for (let k = 0; k < count; k++) {
      gmPut(idx[k], 2, 1);
      GE.stack[0] = idx[k];
      GE.depthOf = 1;
      const value = gmSearch(row.depth, -Infinity, Infinity, 1);
      GE.depthOf = 0;
      gmPut(idx[k], 2, -1);
      const noisy = value + (Math.random() * 2 - 1);
      roots.push({ point: at(idx[k]), value, noisy });
      if (noisy > best + 0.01) {
        best = noisy;
        list = [idx[k]];
      } else if (Math.abs(noisy - best) <= 0.01) {
        list.push(idx[k]);
      }
    }
    if (list.length) pick = list[Math.floor(Math.random() * list.length)];
  }
  if (pick < 0) {
    for (let i = 0; i < n * n && pick < 0; i++) if (GE.cell[i] === 0) pick = i;
  }
  GE.tt = new Map();
  return { point: pick < 0 ? null : at(pick), roots };
}

function gmAI() {
  if (GM.over) return;
  const choice = gmChoose(GM.board, getDiff('gomoku'));
  if (choice.point) gmPlace(choice.point[0], choice.point[1]);
}

// Puts a stone of either side and settles a win or a full board; answers true when the run
// ended. Draws through redrawGame: a reply that lands while paused keeps the pause card.
function gmStoneDown(r, c, who) {
  GM.board[r][c] = who;
  GM.last = [r, c];
  GM.hover = null;
  redrawGame();
  setHud();
  const end = gmCheckWinAt(GM.board, r, c, who) ? (who === 1 ? 'gm.win' : 'gm.aiwin')
    : gmBoardFull(GM.board) ? 'gm.draw' : null;
  if (!end) return false;
  GM.over = true;
  gameOver(t(end));
  gmDraw(); // the run is over: no pause card
  return true;
}

function gmPlace(r, c) {
  if (gmStoneDown(r, c, 2)) return;
  GM.turn = 'player';
  redrawGame();
  setMsg(t('gm.turn'));
  setHud();
}

// The nearest intersection to a canvas point (halves going up), or null off the board.
function gmPointAt(e) {
  const p = canvasPoint(e);
  const L = gmLayout();
  const c = Math.floor((p.x - L.left) / L.s + 0.5);
  const r = Math.floor((p.y - L.top) / L.s + 0.5);
  if (r < 0 || c < 0 || r >= GM.size || c >= GM.size) return null;
  return [r, c];
}

function gmClick(e) {
  if (game !== 'gomoku' || (running && paused)) return;
  if (!running) {
    startGame();
    return;
  }
  if (GM.over || GM.turn === 'ai') return;
  const pt = gmPointAt(e);
  if (!pt || GM.board[pt[0]][pt[1]] !== 0) return;
  if (gmStoneDown(pt[0], pt[1], 1)) return;
  GM.turn = 'ai';
  gmDraw();
  setMsg(t('gm.thinking'));
  gameStep('gomoku', GM, GM_DELAY, gmAI);
}

function gmSameHover(a, b) {
  return a === b || (a !== null && b !== null && a[0] === b[0] && a[1] === b[1]);
}

function gmDropHover() {
  if (GM.hover === null) return;
  GM.hover = null;
  redrawGame();
}

function gmMove(e) {
  if (game !== 'gomoku') return;
  if ((running && paused) || GM.over) {
    gmDropHover();
    return;
  }
  const pt = gmPointAt(e);
  const ok = pt && GM.board[pt[0]][pt[1]] === 0 && (GM.turn === 'player' || !running);
  const next = ok ? pt : null;
  if (gmSameHover(next, GM.hover)) return;
  GM.hover = next;
  gmDraw();
}

function gmStone(x, y, rad, who, dark) {
  ctx.beginPath();
  ctx.arc(x, y, rad, 0, Math.PI * 2);
  if (who === 1) {
    ctx.fillStyle = dark ? '#1f2937' : '#111827';
    ctx.strokeStyle = dark ? '#e5e7eb' : '#000';
    ctx.lineWidth = dark ? 1.8 : 1;
  } else {
    ctx.fillStyle = '#f8fafc';
    ctx.strokeStyle = dark ? 'rgba(148,163,184,.9)' : 'rgba(100,116,139,.75)';
    ctx.lineWidth = 1;
  }
  ctx.fill();
  ctx.stroke();
  ctx.beginPath();
  ctx.arc(x - 0.3 * rad, y - 0.32 * rad, 0.24 * rad, 0, Math.PI * 2);
  ctx.fillStyle = dark ? 'rgba(255,255,255,.20)' : 'rgba(255,255,255,.30)';
  ctx.fill();
}

function gmDraw() {
  const dark = themeIsDark();
  const L = gmLayout();
  const n = GM.size;
  clearBoard();

  ctx.globalAlpha = 0.35;
  ctx.strokeStyle = PAL.ink;
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (let i = 0; i < n; i++) {
    ctx.moveTo(L.left, L.top + i * L.s);
    ctx.lineTo(L.left + L.span, L.top + i * L.s);
    ctx.moveTo(L.left + i * L.s, L.top);
    ctx.lineTo(L.left + i * L.s, L.top + L.span);
  }
  ctx.stroke();
  ctx.globalAlpha = 1;

  ctx.fillStyle = PAL.ink;
  ctx.beginPath();
  for (const [r, c] of gmDiffRow(n).stars) {
    ctx.moveTo(L.left + c * L.s + 2.6, L.top + r * L.s);
    ctx.arc(L.left + c * L.s, L.top + r * L.s, 2.6, 0, Math.PI * 2);
  }
  ctx.fill();

  const rad = 0.42 * L.s;
  for (let r = 0; r < GM.board.length; r++) {
    for (let c = 0; c < n; c++) {
      const v = GM.board[r][c];
      if (v) gmStone(L.left + c * L.s, L.top + r * L.s, rad, v, dark);
    }
  }
  if (GM.last) {
    ctx.beginPath();
    ctx.arc(L.left + GM.last[1] * L.s, L.top + GM.last[0] * L.s, Math.max(2.2, 0.12 * L.s), 0, Math.PI * 2);
    ctx.fillStyle = '#f97316';
    ctx.fill();
  }
  const h = GM.hover;
  if (h && !GM.over && h[0] < n && h[1] < n && GM.board[h[0]] && GM.board[h[0]][h[1]] === 0) {
    ctx.beginPath();
    ctx.arc(L.left + h[1] * L.s, L.top + h[0] * L.s, rad, 0, Math.PI * 2);
    ctx.fillStyle = 'rgba(249,115,22,.26)';
    ctx.fill();
    ctx.setLineDash([3, 3]);
    ctx.strokeStyle = '#f97316';
    ctx.lineWidth = 1.6;
    ctx.stroke();
    ctx.setLineDash([]);
  }

  ctx.fillStyle = PAL.ink;
  ctx.textBaseline = 'alphabetic';
  ctx.textAlign = 'left';
  ctx.font = 'bold 13px sans-serif';
  ctx.fillText(t('diff.' + getDiff('gomoku')) + ' · ' + n + '×' + n, 10, 22);
  ctx.textAlign = 'center';
  ctx.font = 'bold 15px sans-serif';
  ctx.fillText(t(GM.turn === 'player' ? 'gm.youblack' : 'gm.aithink'), 200, 22);
  ctx.textAlign = 'left';
}

cv.addEventListener('click', gmClick);
cv.addEventListener('pointermove', gmMove);
cv.addEventListener('pointerleave', function () {
  if (game === 'gomoku') gmDropHover();
});

GAMES.gomoku = {
  ready() {
    gmReset();
    gmDraw();
  },
  start() {
    gmReset();
    gmDraw();
  },
  draw: gmDraw,
};
