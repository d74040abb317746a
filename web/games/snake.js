// Snake: one cell per step on a 20 × 20 grid, growing and speeding up with every food; a
// wall, its own body or (on hard) a rock ends the run. Steps come from a fixed-step
// accumulator over unpaused time, so the pace does not depend on the display's frame rate.

const SNAKE_CELL = 18;
const SNAKE_MAX_ROCKS = 8;
const SNAKE_ROCK_TRIES = 140;
const SNAKE_DIFFS = {
  easy: { base: 180, stepDec: 1.5, minSpeed: 110, rocks: false },
  normal: { base: 140, stepDec: 3.5, minSpeed: 75, rocks: false },
  hard: { base: 100, stepDec: 5, minSpeed: 55, rocks: true },
};
// The direction each arrow asks for (a reversal is refused at the turn).
const SNAKE_DIRS = {
  up: { x: 0, y: -1 }, down: { x: 0, y: 1 }, left: { x: -1, y: 0 }, right: { x: 1, y: 0 },
};

const S = {
  cols: 20,
  rows: 20,
  snake: [],
  dir: { x: 1, y: 0 },
  next: null,
  food: { x: 0, y: 0 },
  base: 140,
  speed: 140,
  stepDec: 3.5,
  minSpeed: 75,
  acc: 0,
  obstacles: [],
};

function snakeHas(cells, x, y) {
  for (let i = 0; i < cells.length; i++) {
    if (cells[i].x === x && cells[i].y === y) return true;
  }
  return false;
}

function snakeRandomCell() {
  return { x: Math.floor(Math.random() * S.cols), y: Math.floor(Math.random() * S.rows) };
}

function snakeReset() {
  const d = SNAKE_DIFFS[getDiff('snake')];
  S.snake = [{ x: 10, y: 10 }, { x: 9, y: 10 }, { x: 8, y: 10 }];
  S.dir = { x: 1, y: 0 };
  S.next = null;
  S.base = d.base;
  S.speed = d.base;
  S.stepDec = d.stepDec;
  S.minSpeed = d.minSpeed;
  S.acc = 0;
  S.obstacles = [];
  score = 0;
  placeFood();
}

// Body and rocks never overlap and hold no cell twice, so their lengths tell whether a free
// cell is left; without one there is nothing to draw for and the placement answers false.
function placeFood() {
  if (S.snake.length + S.obstacles.length >= S.cols * S.rows) return false;
  let c = snakeRandomCell();
  while (snakeHas(S.snake, c.x, c.y) || snakeHas(S.obstacles, c.x, c.y)) c = snakeRandomCell();
  S.food = c;
  return true;
}

function spawnRock() {
  if (S.obstacles.length >= SNAKE_MAX_ROCKS) return false;
  const head = S.snake[0];
  for (let i = 0; i < SNAKE_ROCK_TRIES; i++) {
    const c = snakeRandomCell();
    if (Math.abs(c.x - head.x) + Math.abs(c.y - head.y) < 3) continue;
    if (c.x === S.food.x && c.y === S.food.y) continue;
    if (snakeHas(S.snake, c.x, c.y) || snakeHas(S.obstacles, c.x, c.y)) continue;
    S.obstacles.push(c);
    return true;
  }
  return false;
}

// One step; answers false when it ended the run. A fatal move leaves the board as it was.
function snakeStep() {
  if (S.next) S.dir = S.next;
  const head = S.snake[0];
  const x = head.x + S.dir.x;
  const y = head.y + S.dir.y;
  if (x < 0 || y < 0 || x >= S.cols || y >= S.rows) {
    gameOver(t('snake.wall', { s: score }));
    return false;
  }
  if (snakeHas(S.obstacles, x, y)) {
    gameOver(t('snake.rock', { s: score }));
    return false;
  }
  // The tail's last cell counts: it has not moved away yet.
  if (snakeHas(S.snake, x, y)) {
    gameOver(t('snake.self', { s: score }));
    return false;
  }
  S.snake.unshift({ x, y });
  if (x !== S.food.x || y !== S.food.y) {
    S.snake.pop();
    return true;
  }
  score += 10;
  if (!placeFood()) {
    // The body and the rocks fill the whole grid: the run is over, not stuck.
    gameOver(t('state.over') + ' · ' + t('ui.score') + ' ' + score);
    return false;
  }
  S.speed = Math.max(S.minSpeed, S.speed - S.stepDec);
  if (SNAKE_DIFFS[getDiff('snake')].rocks && score % 50 === 0 && spawnRock()) {
    setMsg(t('snake.rocktip'));
  }
  return true;
}

function snakeLoop(now) {
  if (!running || paused) return;
  const dt = now - lastT;
  lastT = now;
  S.acc += dt;
  while (S.acc >= S.speed) {
    const alive = snakeStep();
    S.acc -= S.speed;
    if (!alive) break;
  }
  if (!running) {
    setHud();
    return;
  }
  drawSnake();
  setHud();
  raf = requestAnimationFrame(snakeLoop);
}

// Keys reach here only while a run is going on. Every arrow and W A S D keeps the browser's
// default action away, accepted or not.
function snakeKey(k, e) {
  if (k.startsWith('arrow') || k === 'w' || k === 'a' || k === 's' || k === 'd') {
    e.preventDefault();
  }
  const want = SNAKE_DIRS[ARROW_KEYS[k]];
  if (!want) return;
  // Tested against the last step taken, not against the last key, so that two quick keys
  // can never turn the snake back onto its neck.
  if (want.x === -S.dir.x && want.y === -S.dir.y) return;
  S.next = want;
}

function drawSnake() {
  const c = SNAKE_CELL;
  const w = S.cols * c;
  const h = S.rows * c;
  ctx.fillStyle = PAL.bg;
  ctx.fillRect(0, 0, w, h);

  ctx.strokeStyle = PAL.grid;
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (let i = 0; i <= S.cols; i++) {
    ctx.moveTo(i * c, 0);
    ctx.lineTo(i * c, h);
  }
  for (let i = 0; i <= S.rows; i++) {
    ctx.moveTo(0, i * c);
    ctx.lineTo(w, i * c);
  }
  ctx.stroke();

  if (S.obstacles.length) {
    ctx.fillStyle = '#64748b';
    ctx.beginPath();
    for (const r of S.obstacles) ctx.roundRect(r.x * c + 2, r.y * c + 2, 14, 14, 4);
    ctx.fill();
    ctx.fillStyle = '#94a3b8';
    ctx.beginPath();
    for (const r of S.obstacles) snakeDisc(r.x * c + 7, r.y * c + 6, 2.6);
    ctx.fill();
  }

  ctx.fillStyle = '#ff6b5e';
  ctx.beginPath();
  snakeDisc(S.food.x * c + 9, S.food.y * c + 9, 7);
  ctx.fill();
  ctx.fillStyle = '#fff';
  ctx.beginPath();
  snakeDisc(S.food.x * c + 7, S.food.y * c + 7, 2);
  ctx.fill();

  // Cells never overlap, so the body goes into one path and the head is drawn last.
  ctx.fillStyle = '#7cc47f';
  ctx.beginPath();
  for (let i = S.snake.length - 1; i > 0; i--) {
    ctx.roundRect(S.snake[i].x * c + 1, S.snake[i].y * c + 1, 16, 16, 5);
  }
  ctx.fill();
  const head = S.snake[0];
  if (!head) return;  // a theme applied before the first reset: no snake yet
  ctx.fillStyle = '#5da85f';
  ctx.beginPath();
  ctx.roundRect(head.x * c + 1, head.y * c + 1, 16, 16, 5);
  ctx.fill();
  const ex = head.x * c + 9 + 3 * S.dir.x;
  const ey = head.y * c + 9 + 3 * S.dir.y - 2;
  ctx.fillStyle = '#222';
  ctx.beginPath();
  snakeDisc(ex - 4, ey, 1.8);
  snakeDisc(ex + 4, ey, 1.8);
  ctx.fill();
}

function snakeDisc(x, y, r) {
  ctx.moveTo(x + r, y);
  ctx.arc(x, y, r, 0, Math.PI * 2);
}

GAMES.snake = {
  ready() {
    snakeReset();
    drawSnake();
  },
  start() {
    snakeReset();
    drawSnake();
  },
  loop: snakeLoop,
  draw: drawSnake,
  key: snakeKey,
};
