// Brick breaker: the mouse moves the paddle, a click launches the ball; a cleared wall gives
// the next level with more rows, a faster ball and a shorter paddle, and from a set level on
// some bricks are steel and take two hits. One fixed step per animation frame: speeds are in
// drawing units per frame, so a faster display plays a faster game.

const BRICK_DIFFS = {
  easy: { speed: 2.0, pwd: 96, lives: 4, rows: 3, steelFrom: 4 },
  normal: { speed: 2.2, pwd: 84, lives: 3, rows: 3, steelFrom: 4 },
  hard: { speed: 2.8, pwd: 70, lives: 2, rows: 5, steelFrom: 3 },
};
const BRICK_COLORS = ['#f2b179', '#f59563', '#f67c5f', '#f65e3b', '#edcf72'];
const BRICK_COLS = 6;
const BRICK_W = 52;
const BRICK_H = 18;
const BRICK_STEEL_CHANCE = 0.22;
const PADDLE_TOP = 332;
const PADDLE_H = 12;
const BALL_R = 8;
const BALL_START_X = 180;
const BALL_START_Y = 300;

const B = {
  cfg: BRICK_DIFFS.normal,
  pwdW: 84,
  pwdX: 138,
  ball: { x: BALL_START_X, y: BALL_START_Y, vx: 2.2, vy: -1.41 * 2.2, r: BALL_R },
  bricks: [],
  lives: 3,
  level: 1,
  launched: false,
};

function brickSpeed() {
  return Math.min(8.6, B.cfg.speed * (1 + (B.level - 1) * 0.18));
}

function brickPaddleWidth() {
  return Math.max(42, B.cfg.pwd - (B.level - 1) * 7);
}

// The ball back at its start point, with the level's launch velocity: up and to the right.
function brickServe() {
  const f = brickSpeed();
  B.ball = { x: BALL_START_X, y: BALL_START_Y, vx: f, vy: -1.41 * f, r: BALL_R };
}

function brickReset() {
  B.cfg = BRICK_DIFFS[getDiff('brick')];
  B.level = 1;
  B.pwdW = B.cfg.pwd;
  B.pwdX = (360 - B.pwdW) / 2;
  B.lives = B.cfg.lives;
  B.launched = false;
  brickServe();
  score = 0;
  brickBuild();
}

function brickBuild() {
  const rows = Math.min(8, B.cfg.rows + Math.floor(B.level / 2));
  const steel = B.level >= BRICK_DIFFS[getDiff('brick')].steelFrom;
  B.bricks = [];
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < BRICK_COLS; c++) {
      // A draw for every brick, below the steel level too.
      const draw = Math.random();
      const hp = steel && draw < BRICK_STEEL_CHANCE ? 2 : 1;
      B.bricks.push({
        x: 9 + 58 * c, y: 44 + 24 * r, w: BRICK_W, h: BRICK_H,
        color: BRICK_COLORS[r % BRICK_COLORS.length], alive: true, hp: hp, maxHp: hp,
      });
    }
  }
}

// The face the ball bounces off, and the new velocity pointing away from the brick. The face
// the ball crossed in this step decides; at a corner (outside on both axes before the step)
// the axis with the smaller overlap relative to the brick's half-size plus the radius does.
// Raw distances on a 52 × 18 brick would pick a side for most hits from below, and a negated
// component can point back in: the ball then stays inside and a steel brick dies at once.
function brickBounce(k, fromX, fromY) {
  const ball = B.ball;
  const hx = k.w / 2 + ball.r;
  const hy = k.h / 2 + ball.r;
  const dx = ball.x - (k.x + k.w / 2);
  const dy = ball.y - (k.y + k.h / 2);
  const wasOutX = Math.abs(fromX - (k.x + k.w / 2)) >= hx;
  const wasOutY = Math.abs(fromY - (k.y + k.h / 2)) >= hy;
  let side;
  if (wasOutX !== wasOutY) side = wasOutX;
  else side = Math.abs(dx) / hx > Math.abs(dy) / hy;
  if (side) ball.vx = brickAway(ball.vx, dx);
  else ball.vy = brickAway(ball.vy, dy);
}

function brickAway(v, d) {
  if (d < 0) return -Math.abs(v);
  if (d > 0) return Math.abs(v);
  return -v;
}

function brickStanding() {
  let n = 0;
  for (let i = 0; i < B.bricks.length; i++) if (B.bricks[i].alive) n++;
  return n;
}

function brickStep() {
  if (!B.launched) return;
  const ball = B.ball;
  const fromX = ball.x;
  const fromY = ball.y;
  ball.x += ball.vx;
  ball.y += ball.vy;

  if (ball.x < ball.r) {
    ball.x = ball.r;
    ball.vx = Math.abs(ball.vx);
  }
  if (ball.x > 360 - ball.r) {
    ball.x = 360 - ball.r;
    ball.vx = -Math.abs(ball.vx);
  }
  if (ball.y < ball.r) {
    ball.y = ball.r;
    ball.vy = Math.abs(ball.vy);
  }

  // The centre over the paddle catches; no allowance for the radius.
  if (ball.y + ball.r >= PADDLE_TOP && ball.y - ball.r <= PADDLE_TOP + PADDLE_H &&
      ball.x >= B.pwdX && ball.x <= B.pwdX + B.pwdW && ball.vy > 0) {
    const offset = (ball.x - (B.pwdX + B.pwdW / 2)) / (B.pwdW / 2);
    const angle = offset * 1.1;
    const s = Math.sqrt(ball.vx * ball.vx + ball.vy * ball.vy);
    ball.vx = Math.sin(angle) * s;
    ball.vy = -Math.abs(Math.cos(angle) * s);
    ball.y = PADDLE_TOP - ball.r;
  }

  for (let i = 0; i < B.bricks.length; i++) {
    const k = B.bricks[i];
    if (!k.alive) continue;
    if (k.x - ball.r < ball.x && ball.x < k.x + k.w + ball.r &&
        k.y - ball.r < ball.y && ball.y < k.y + k.h + ball.r) {
      if (k.hp > 1) {
        k.hp -= 1;
        score += 5;
      } else {
        k.alive = false;
        score += 10;
      }
      brickBounce(k, fromX, fromY);
      break;
    }
  }

  if (brickStanding() === 0) {
    B.level += 1;
    B.pwdW = brickPaddleWidth();
    brickBuild();
    B.launched = false;
    brickServe();
    setMsg(t('brick.level', { lv: B.level }));
    return;
  }

  if (ball.y > 360 + ball.r) {
    B.lives -= 1;
    B.launched = false;
    if (B.lives <= 0) {
      gameOver(t('brick.lost', { s: score, lv: B.level }));
      return;
    }
    brickServe();
    setMsg(t('brick.life', { l: B.lives }));
  }
}

// One step per frame whatever the time between frames: the stamp is not used.
function brickLoop() {
  if (!running || paused) return;
  brickStep();
  if (running) drawBrick();
  setHud();
  if (running) raf = requestAnimationFrame(brickLoop);
}

function drawBrick() {
  ctx.globalAlpha = 1;
  ctx.fillStyle = PAL.bg;
  ctx.fillRect(0, 0, 360, 360);

  ctx.lineWidth = 1.2;
  ctx.strokeStyle = 'rgba(255,255,255,.5)';
  for (let i = 0; i < B.bricks.length; i++) {
    const k = B.bricks[i];
    if (!k.alive) continue;
    roundRectPath(k.x, k.y, k.w, k.h, 5);
    ctx.fillStyle = k.hp > 1 ? '#7c8799' : k.color;
    ctx.fill();
    if (k.maxHp > 1) ctx.stroke();
  }

  const ball = B.ball;
  ctx.fillStyle = '#ff9d5c';
  ctx.beginPath();
  ctx.arc(ball.x, ball.y, ball.r, 0, Math.PI * 2);
  ctx.fill();

  ctx.fillStyle = '#6b8e4e';
  roundRectPath(B.pwdX, PADDLE_TOP, B.pwdW, PADDLE_H, 6);
  ctx.fill();

  ctx.textBaseline = 'alphabetic';
  ctx.textAlign = 'left';
  ctx.fillStyle = PAL.ink;
  ctx.font = 'bold 17px sans-serif';
  ctx.fillText(t('brick.hud', { l: B.lives, lv: B.level, s: score }), 12, 24);

  if (!B.launched) {
    ctx.textAlign = 'center';
    ctx.fillStyle = '#94a3b8';
    ctx.font = 'bold 16px sans-serif';
    ctx.fillText(t('brick.launch'), 180, 280);
    ctx.textAlign = 'left';
  }
}

// A click on the ready board starts the run on that board as it is (the paddle stays where
// the pointer put it), without building a new one.
function brickStartOnBoard() {
  running = true;
  paused = false;
  setRunState('running');
  cancelFrame();
  startLoop(brickLoop);
  syncDiffUI();
}

cv.addEventListener('mousemove', function (e) {
  if (game !== 'brick' || paused) return;
  const x = canvasPoint(e).x;
  B.pwdX = Math.max(0, Math.min(360 - B.pwdW, x - B.pwdW / 2));
  if (!running || !B.launched) drawBrick();
});

cv.addEventListener('click', function () {
  if (game !== 'brick' || paused) return;
  if (!running) {
    if (runState === 'over') startGame();
    else brickStartOnBoard();
  }
  if (!B.launched) {
    B.launched = true;
    setMsg(t('brick.go'));
  }
});

GAMES.brick = {
  ready() {
    brickReset();
    drawBrick();
  },
  start() {
    brickReset();
    drawBrick();
  },
  // Level, score and difficulty stay; lives come back in full and the wall is built again.
  restart() {
    B.pwdW = brickPaddleWidth();
    B.pwdX = (360 - B.pwdW) / 2;
    B.launched = false;
    B.lives = B.cfg.lives;
    brickBuild();
    brickServe();
    drawBrick();
    setMsg(t('brick.retry', { lv: B.level }));
  },
  loop: brickLoop,
  draw: drawBrick,
};
