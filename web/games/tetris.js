// Falling blocks: shapes of four cells fall into a 10 × 16 well, one row per interval of
// unpaused time (a fixed-step accumulator); full rows vanish and score, every ten rows raise
// the level, and on normal and hard each level-up from a set level pushes in a garbage row.
// The run ends when a new shape does not fit at the top.

const TET_SHAPES = [
  [[1, 1, 1, 1]],
  [[1, 1, 1], [0, 1, 0]],
  [[1, 1], [1, 1]],
  [[1, 0, 0], [1, 1, 1]],
  [[0, 0, 1], [1, 1, 1]],
  [[0, 1, 1], [1, 1, 0]],
  [[1, 1, 0], [0, 1, 1]],
];
const TET_COLORS = ['#22d3ee', '#a78bfa', '#fbbf24', '#60a5fa', '#fb923c', '#34d399', '#f472b6'];
const TET_GARBAGE_COLOR = '#64748b';
// Every colour a well cell can hold, for drawing the cells one colour at a time.
const TET_CELL_COLORS = TET_COLORS.concat([TET_GARBAGE_COLOR]);
const TET_MAX_GARBAGE = 8;
// garbageFrom: the first level that brings garbage rows (0: never); oneHole: whether a row
// may have a single hole (half the time) instead of two.
const TET_DIFFS = {
  easy: { base: 820, stepDec: 45, minSpeed: 220, garbageFrom: 0, oneHole: false },
  normal: { base: 620, stepDec: 35, minSpeed: 180, garbageFrom: 3, oneHole: false },
  hard: { base: 380, stepDec: 55, minSpeed: 80, garbageFrom: 2, oneHole: true },
};
// What each arrow does: up turns the shape.
const TET_ACTIONS = { left: 'left', right: 'right', down: 'down', up: 'turn' };

const TET = {
  cols: 10,
  rows: 16,
  cell: 18,
  ox: 90,
  oy: 36,
  board: [],
  cur: null,
  base: 620,
  speed: 620,
  stepDec: 35,
  minSpeed: 180,
  acc: 0,
  lines: 0,
  level: 1,
  garbage: 0,
};

function tetEmptyRow() {
  return new Array(TET.cols).fill(0);
}

function tetReset() {
  const d = TET_DIFFS[getDiff('tetris')];
  TET.board = [];
  for (let r = 0; r < TET.rows; r++) TET.board.push(tetEmptyRow());
  TET.cur = null;
  TET.base = d.base;
  TET.speed = d.base;
  TET.stepDec = d.stepDec;
  TET.minSpeed = d.minSpeed;
  TET.acc = 0;
  TET.lines = 0;
  TET.level = 1;
  TET.garbage = 0;
  score = 0;
  tetSpawn();
}

// Answers false when the new shape did not fit and the run ended; `cur` is then null.
function tetSpawn() {
  const n = Math.floor(Math.random() * 7);
  const shape = TET_SHAPES[n].map((row) => row.slice());
  const x = Math.floor((TET.cols - shape[0].length) / 2);
  if (tetCollide(shape, x, 0)) {
    TET.cur = null;
    gameOver(t('tetris.over', { s: score }));
    return false;
  }
  TET.cur = { shape, color: TET_COLORS[n], x, y: 0 };
  return true;
}

// Rows above the well are free; the sides and the floor are not.
function tetCollide(shape, px, py) {
  for (let r = 0; r < shape.length; r++) {
    for (let c = 0; c < shape[r].length; c++) {
      if (!shape[r][c]) continue;
      const x = px + c;
      const y = py + r;
      if (x < 0 || x >= TET.cols || y >= TET.rows) return true;
      if (y >= 0 && TET.board[y][x]) return true;
    }
  }
  return false;
}

// A clockwise quarter turn: h × w becomes w × h.
function tetTurned(m) {
  const h = m.length;
  const w = m[0].length;
  const out = [];
  for (let c = 0; c < w; c++) {
    const row = [];
    for (let i = 0; i < h; i++) row.push(m[h - 1 - i][c]);
    out.push(row);
  }
  return out;
}

// The second hole is drawn from the nine other columns, so the draws always end.
function tetAddGarbage() {
  if (TET.garbage >= TET_MAX_GARBAGE) return;
  const d = TET_DIFFS[getDiff('tetris')];
  const holes = d.oneHole && Math.random() < 0.5 ? 1 : 2;
  const first = Math.floor(Math.random() * TET.cols);
  const row = new Array(TET.cols).fill(TET_GARBAGE_COLOR);
  row[first] = 0;
  if (holes === 2) {
    const k = Math.floor(Math.random() * (TET.cols - 1));
    row[k < first ? k : k + 1] = 0;
  }
  TET.board.shift();
  TET.board.push(row);
  TET.garbage += 1;
  if (TET.garbage === 1) setMsg(t('tetris.gab'));
}

// Answers false when the next shape did not fit and the run ended.
function tetLock() {
  const cur = TET.cur;
  for (let r = 0; r < cur.shape.length; r++) {
    for (let c = 0; c < cur.shape[r].length; c++) {
      if (cur.shape[r][c] && cur.y + r >= 0) TET.board[cur.y + r][cur.x + c] = cur.color;
    }
  }
  let cleared = 0;
  for (let r = TET.rows - 1; r >= 0;) {
    if (TET.board[r].every((v) => v !== 0)) {
      TET.board.splice(r, 1);
      TET.board.unshift(tetEmptyRow());
      cleared++;
    } else {
      r--;
    }
  }
  if (cleared) {
    const before = TET.level;
    TET.lines += cleared;
    score += 100 * cleared;
    TET.level = 1 + Math.floor(TET.lines / 10);
    setHud();
    TET.speed = Math.max(TET.minSpeed, TET.speed - TET.stepDec);
    const from = TET_DIFFS[getDiff('tetris')].garbageFrom;
    for (let gained = TET.level - before; from && gained > 0; gained--) {
      if (TET.level >= from && TET.garbage < TET_MAX_GARBAGE) tetAddGarbage();
    }
  }
  return tetSpawn();
}

// One row down, or the lock when the shape rests; answers false when the run ended.
function tetFall() {
  const cur = TET.cur;
  if (tetCollide(cur.shape, cur.x, cur.y + 1)) return tetLock();
  cur.y += 1;
  return true;
}

function tetLoop(now) {
  if (!running || paused) return;
  const dt = Math.max(0, now - lastT);
  lastT = now;
  TET.acc += dt;
  while (TET.acc >= TET.speed) {
    TET.acc -= TET.speed;
    if (!tetFall()) return;
  }
  tetDraw();
  setHud();
  raf = requestAnimationFrame(tetLoop);
}

// Keys reach here only while a run goes on unpaused; the four game keys keep their default
// action away whether they moved anything or not.
function tetKey(k, e) {
  const action = TET_ACTIONS[ARROW_KEYS[k]];
  if (!action) return;
  e.preventDefault();
  const cur = TET.cur;
  if (!cur) return;
  if (action === 'left' || action === 'right') {
    const x = cur.x + (action === 'left' ? -1 : 1);
    if (tetCollide(cur.shape, x, cur.y)) return;
    cur.x = x;
    tetDraw();
  } else if (action === 'down') {
    if (tetCollide(cur.shape, cur.x, cur.y + 1)) tetLock();
    else cur.y += 1;
    tetDraw();
    setHud();
  } else {
    const turned = tetTurned(cur.shape);
    for (const x of [cur.x, cur.x - 1, cur.x + 1]) {
      if (!tetCollide(turned, x, cur.y)) {
        cur.shape = turned;
        cur.x = x;
        break;
      }
    }
    tetDraw();
  }
}

// The rounded cell and its highlight bar, added to the current paths.
function tetCellPath(cx, cy) {
  ctx.roundRect(TET.ox + TET.cell * cx + 2, TET.oy + TET.cell * cy + 2, 14, 14, 4);
}
function tetBarPath(cx, cy) {
  ctx.roundRect(TET.ox + TET.cell * cx + 4, TET.oy + TET.cell * cy + 4, 10, 4, 2);
}

function tetDraw() {
  const c = TET.cell;
  const right = TET.ox + TET.cols * c;
  const bottom = TET.oy + TET.rows * c;
  ctx.globalAlpha = 1;
  ctx.fillStyle = PAL.bg;
  ctx.fillRect(0, 0, 360, 360);
  roundRectPath(TET.ox - 6, TET.oy - 6, TET.cols * c + 12, TET.rows * c + 12, 12);
  ctx.fillStyle = 'rgba(148,163,184,.10)';
  ctx.fill();

  ctx.strokeStyle = 'rgba(148,163,184,.16)';
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (let i = 0; i <= TET.cols; i++) {
    ctx.moveTo(TET.ox + i * c, TET.oy);
    ctx.lineTo(TET.ox + i * c, bottom);
  }
  for (let i = 0; i <= TET.rows; i++) {
    ctx.moveTo(TET.ox, TET.oy + i * c);
    ctx.lineTo(right, TET.oy + i * c);
  }
  ctx.stroke();

  // Cells never overlap, so each colour goes into one path and the bars into another.
  const board = TET.board;
  let filled = 0;
  for (const color of TET_CELL_COLORS) {
    let any = false;
    for (let y = 0; y < board.length; y++) {
      const row = board[y];
      for (let x = 0; x < row.length; x++) {
        if (row[x] !== color) continue;
        if (!any) ctx.beginPath();
        any = true;
        filled++;
        tetCellPath(x, y);
      }
    }
    if (any) {
      ctx.fillStyle = color;
      ctx.fill();
    }
  }
  if (filled) {
    ctx.beginPath();
    for (let y = 0; y < board.length; y++) {
      for (let x = 0; x < board[y].length; x++) if (board[y][x]) tetBarPath(x, y);
    }
    ctx.fillStyle = 'rgba(255,255,255,.28)';
    ctx.fill();
  }

  // After a failed spawn there is no falling shape: the well alone is drawn.
  const cur = TET.cur;
  if (cur) {
    ctx.beginPath();
    for (let r = 0; r < cur.shape.length; r++) {
      for (let k = 0; k < cur.shape[r].length; k++) if (cur.shape[r][k]) tetCellPath(cur.x + k, cur.y + r);
    }
    ctx.fillStyle = cur.color;
    ctx.fill();
    ctx.beginPath();
    for (let r = 0; r < cur.shape.length; r++) {
      for (let k = 0; k < cur.shape[r].length; k++) if (cur.shape[r][k]) tetBarPath(cur.x + k, cur.y + r);
    }
    ctx.fillStyle = 'rgba(255,255,255,.28)';
    ctx.fill();
  }

  ctx.fillStyle = PAL.ink;
  ctx.font = 'bold 14px sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'alphabetic';
  ctx.fillText(t('level.n', { n: TET.level }), 180, 24);
  ctx.textAlign = 'left';
}

GAMES.tetris = {
  ready() {
    tetReset();
    tetDraw();
  },
  start() {
    tetReset();
    tetDraw();
  },
  loop: tetLoop,
  draw: tetDraw,
  key: tetKey,
};
