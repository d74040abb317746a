// Minesweeper: dig with the left button, flag with the right. The mines are planted at the
// first dig, away from the dug cell, so it is always safe. Clearing every safe cell goes to
// the next level (a larger board, more mines); digging a mine loses. Turn-based: it draws
// after each action and has no frames or timers.

const MINE_DENSITY = { easy: 0.12, normal: 0.16, hard: 0.2 };
const MINE_NUM_LIGHT = ['#5b9bd5', '#7fbf5a', '#e07a5f', '#6b5ca5', '#c55a8a', '#3aa08a', '#666', '#222'];
const MINE_NUM_DARK = ['#93c5fd', '#86efac', '#fca5a5', '#c4b5fd', '#f9a8d4', '#5eead4', '#cbd5e1', '#f8fafc'];

const M = { rows: 9, cols: 9, mines: 10, grid: [], started: false, flags: 0, openCount: 0, over: false, level: 1 };

function mineSize(level) {
  return level <= 2 ? 9 : level <= 4 ? 11 : 12;
}

function mineCount(level, diff) {
  const size = mineSize(level);
  const density = Math.min(0.27, MINE_DENSITY[diff] + 0.008 * (level - 1));
  return clamp(Math.round(size * size * density), 6, 64);
}

function mineReset() {
  const size = mineSize(M.level);
  M.rows = size;
  M.cols = size;
  M.mines = mineCount(M.level, getDiff('mine'));
  M.grid = [];
  for (let r = 0; r < size; r++) {
    const row = [];
    for (let c = 0; c < size; c++) row.push({ mine: false, open: false, flag: false, n: 0 });
    M.grid.push(row);
  }
  M.started = false;
  M.flags = 0;
  M.openCount = 0;
  M.over = false;
  score = 0;
}

function mineNeighbors(r, c) {
  const out = [];
  for (let dr = -1; dr <= 1; dr++) {
    for (let dc = -1; dc <= 1; dc++) {
      if (dr === 0 && dc === 0) continue;
      const nr = r + dr;
      const nc = c + dc;
      if (nr >= 0 && nr < M.rows && nc >= 0 && nc < M.cols) out.push([nr, nc]);
    }
  }
  return out;
}

// The mines are drawn without replacement from the cells outside the safe zone (the first
// steps of a shuffle), so planting ends whatever the random source gives.
function minePlant(sr, sc) {
  const radius = getDiff('mine') === 'hard' ? 0 : 1;
  const free = [];
  for (let r = 0; r < M.rows; r++) {
    for (let c = 0; c < M.cols; c++) {
      if (Math.abs(r - sr) > radius || Math.abs(c - sc) > radius) free.push([r, c]);
    }
  }
  const count = Math.min(M.mines, free.length);
  for (let i = 0; i < count; i++) {
    const j = i + Math.floor(Math.random() * (free.length - i));
    const pick = free[j];
    free[j] = free[i];
    free[i] = pick;
    M.grid[pick[0]][pick[1]].mine = true;
  }
  for (let r = 0; r < M.rows; r++) {
    for (let c = 0; c < M.cols; c++) {
      const cell = M.grid[r][c];
      if (cell.mine) continue;
      cell.n = 0;
      for (const [nr, nc] of mineNeighbors(r, c)) if (M.grid[nr][nc].mine) cell.n++;
    }
  }
}

// Opens a cell and floods from every opened cell without a mine around it. A stack of its
// own rather than recursion; flags stop the flood.
function mineOpen(r, c) {
  const stack = [[r, c]];
  while (stack.length) {
    const [y, x] = stack.pop();
    const cell = M.grid[y][x];
    if (cell.open || cell.flag) continue;
    cell.open = true;
    M.openCount++;
    if (cell.n !== 0) continue;
    for (const [ny, nx] of mineNeighbors(y, x)) {
      const next = M.grid[ny][nx];
      if (!next.mine && !next.open && !next.flag) stack.push([ny, nx]);
    }
  }
  score = M.openCount * 10;
}

function mineCellAt(e) {
  const p = canvasPoint(e);
  const s = 360 / M.cols;
  const c = Math.floor(p.x / s);
  const r = Math.floor(p.y / s);
  if (r < 0 || r >= M.rows || c < 0 || c >= M.cols) return null;
  return { r, c };
}

// The first dig or flag on the ready board starts the run on that board.
function mineBeginRun() {
  running = true;
  paused = false;
  setRunState('running');
  syncDiffUI();
}

function mineProgress() {
  return t('mine.prog', { lv: M.level, n: M.openCount, total: M.rows * M.cols - M.mines });
}

// Both buttons: nothing unless this game is current, unpaused, on a cell of a board that is
// not finished; then a ready board starts its run. Answers the cell, or null.
function mineTarget(e) {
  if (game !== 'mine' || paused) return null;
  const at = mineCellAt(e);
  if (!at || M.over) return null;
  if (!running) mineBeginRun();
  return at;
}

function mineDig(e) {
  const at = mineTarget(e);
  if (!at) return;
  const cell = M.grid[at.r][at.c];
  if (cell.flag || cell.open) return;
  if (!M.started) {
    minePlant(at.r, at.c);
    M.started = true;
  }
  if (cell.mine) {
    M.over = true;
    for (const row of M.grid) for (const x of row) if (x.mine) x.open = true;
    drawMine();
    setHud();
    gameOver(t('mine.boom', { n: M.openCount }));
    return;
  }
  mineOpen(at.r, at.c);
  drawMine();
  setHud();
  if (M.openCount >= M.rows * M.cols - M.mines) {
    M.over = true;
    const cleared = M.level;
    M.level++;
    gameOver(t('mine.next', { lv: cleared }));
  } else {
    setMsg(mineProgress());
  }
}

function mineToggleFlag(e) {
  const at = mineTarget(e);
  if (!at) return;
  const cell = M.grid[at.r][at.c];
  if (cell.open) return;
  cell.flag = !cell.flag;
  M.flags += cell.flag ? 1 : -1;
  drawMine();
  setHud();
  setMsg(M.level === 1 ? t('mine.flag', { f: M.flags, m: M.mines }) : mineProgress());
}

// Cells never overlap, so each fill colour and the outlines go into one path each.
function drawMine() {
  const dark = themeIsDark();
  const s = 360 / M.cols;
  const pad = Math.max(1, Math.round(0.05 * s));
  const radius = Math.max(3, Math.round(0.18 * s));
  const side = s - 2 * pad;
  clearBoard();
  const closed = new Path2D();
  const opened = new Path2D();
  for (let r = 0; r < M.grid.length; r++) {
    for (let c = 0; c < M.grid[r].length; c++) {
      (M.grid[r][c].open ? opened : closed).roundRect(c * s + pad, r * s + pad, side, side, radius);
    }
  }
  ctx.fillStyle = PAL.cell;
  ctx.fill(closed);
  ctx.fillStyle = PAL.open;
  ctx.fill(opened);
  ctx.lineWidth = 1;
  ctx.strokeStyle = dark ? 'rgba(148,163,184,.28)' : '#cbbfa8';
  ctx.stroke(closed);
  ctx.stroke(opened);

  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  const numFont = 'bold ' + Math.max(11, Math.floor(0.48 * s)) + 'px sans-serif';
  const mineSizePx = Math.max(10, Math.floor(0.5 * s));
  const mineFont = mineSizePx + 'px sans-serif';
  const flagFont = Math.floor(0.95 * mineSizePx) + 'px sans-serif';
  const colours = dark ? MINE_NUM_DARK : MINE_NUM_LIGHT;
  let font = '';
  for (let r = 0; r < M.grid.length; r++) {
    for (let c = 0; c < M.grid[r].length; c++) {
      const cell = M.grid[r][c];
      let text = '';
      let want = '';
      if (cell.open && cell.mine) {
        text = '💣';
        want = mineFont;
        ctx.fillStyle = PAL.ink;
      } else if (cell.open && cell.n > 0) {
        text = String(cell.n);
        want = numFont;
        ctx.fillStyle = colours[cell.n - 1];
      } else if (!cell.open && cell.flag) {
        text = '🚩';
        want = flagFont;
        ctx.fillStyle = PAL.ink;
      }
      if (!text) continue;
      if (want !== font) {
        ctx.font = want;
        font = want;
      }
      ctx.fillText(text, c * s + s / 2, r * s + s / 2 + 1);
    }
  }
}

cv.addEventListener('click', mineDig);
cv.addEventListener('mousedown', function (e) {
  if (game !== 'mine' || e.button !== 2) return;
  e.preventDefault();
  mineToggleFlag(e);
});
cv.addEventListener('contextmenu', function (e) {
  if (game === 'mine') e.preventDefault();
});

GAMES.mine = {
  ready() {
    M.level = 1;
    mineReset();
    drawMine();
  },
  start() {
    mineReset();
    drawMine();
  },
  restart() {
    mineReset();
    drawMine();
    setMsg(mineProgress());
  },
  draw: drawMine,
};
