// Flapping bird: the bird falls and a flap lifts it; pipes come in from the right, each one
// passed is a point, and every 5 points narrow the gaps, speed the pipes and bring them
// closer. On hard, pipes made from 10 points on sway. Motion is counted in frame units of
// 16.7 ms, so the pace holds whatever the display's frame rate.

const FL_DIFFS = {
  easy: { gap: 145, gapFloor: 74, speed: 1.9, spawn: 2000, sway: false },
  normal: { gap: 118, gapFloor: 64, speed: 2.5, spawn: 1600, sway: false },
  hard: { gap: 90, gapFloor: 54, speed: 3.2, spawn: 1300, sway: true },
};
const FL_FRAME_MS = 16.7;
const FL_BIRD_X = 90;
const FL_HALF_W = 15;
const FL_HALF_H = 12;
const FL_CEILING = 14;
const FL_GROUND = 318;
const FL_GRAVITY = 0.42;
const FL_FLAP = -6.2;
const FL_PIPE_W = 54;
const FL_SWAY = 22;
const FL_SWAY_FROM = 10;

const FL = {
  cfg: { gap: 118, speed: 2.5, spawn: 1600 },
  birdY: 180,
  birdVy: 0,
  pipes: [],
  spawnTimer: 0,
};

function flReset() {
  const d = FL_DIFFS[getDiff('flappy')];
  FL.cfg = { gap: d.gap, speed: d.speed, spawn: d.spawn };
  FL.birdY = 180;
  FL.birdVy = 0;
  FL.pipes = [];
  FL.spawnTimer = 0;
  score = 0;
}

function flLevel() {
  return 1 + Math.floor(score / 5);
}

function flCrash(key) {
  flDraw();
  gameOver(t(key, { s: score }));
}

function flLoop(now) {
  if (!running || paused) return;
  // A stamp can be earlier than the clock read at start or resume: no time, not negative time.
  const dt = Math.max(0, now - lastT);
  lastT = now;
  const k = dt / FL_FRAME_MS;
  const d = FL_DIFFS[getDiff('flappy')];
  const L = flLevel();
  const gap = Math.max(d.gapFloor, FL.cfg.gap - (L - 1) * 4);
  const speed = FL.cfg.speed + (L - 1) * 0.14;
  const every = Math.max(820, FL.cfg.spawn - (L - 1) * 72);

  FL.birdVy += FL_GRAVITY * k;
  FL.birdY += FL.birdVy * k;
  if (FL.birdY < FL_CEILING || FL.birdY > FL_GROUND) {
    flCrash('fl.over');
    return;
  }

  FL.spawnTimer += dt;
  if (FL.spawnTimer > every) {
    FL.spawnTimer = 0;
    const top = 55 + Math.random() * 150;
    FL.pipes.push({
      x: 360, gapTop: top, gap: gap, base: top, phase: Math.random() * 6.28,
      osc: d.sway && score >= FL_SWAY_FROM ? FL_SWAY : 0, passed: false,
    });
  }

  for (let i = FL.pipes.length - 1; i >= 0; i--) {
    const p = FL.pipes[i];
    p.x -= speed * k;
    if (p.osc) {
      p.phase += 0.0018 * dt;
      p.gapTop = Math.max(34, Math.min(360 - p.gap - 70, p.base + Math.sin(p.phase) * p.osc));
    }
    if (p.x + FL_PIPE_W < 0) {
      FL.pipes.splice(i, 1);
      continue;
    }
    if (!p.passed && p.x + FL_PIPE_W < FL_BIRD_X) {
      p.passed = true;
      score += 1;
      setHud();
    }
    if (FL_BIRD_X + FL_HALF_W > p.x && FL_BIRD_X - FL_HALF_W < p.x + FL_PIPE_W &&
        (FL.birdY - FL_HALF_H < p.gapTop || FL.birdY + FL_HALF_H > p.gapTop + p.gap)) {
      flCrash('fl.pipe');
      return;
    }
  }

  flDraw();
  raf = requestAnimationFrame(flLoop);
}

// A key's auto-repeat does not start a run: Space held through a crash would begin the next
// one at once. While a run goes on, repeats flap as presses do.
function flFlap(repeat) {
  if (game !== 'flappy') return;
  if (!running) {
    if (!repeat) startGame();
    return;
  }
  if (paused) return;
  FL.birdVy = FL_FLAP;
}

function flKey(e) {
  const k = e.key.toLowerCase();
  if (e.code !== 'Space' && k !== 'w' && k !== 'arrowup') return;
  e.preventDefault();
  flFlap(e.repeat);
}

function flDraw() {
  ctx.globalAlpha = 1;
  ctx.fillStyle = PAL.bg;
  ctx.fillRect(0, 0, 360, 360);

  ctx.fillStyle = 'rgba(148,163,184,.16)';
  ctx.beginPath();
  ctx.ellipse(260, 80, 46, 16, 0, 0, Math.PI * 2);
  ctx.fill();
  ctx.beginPath();
  ctx.ellipse(70, 150, 36, 12, 0, 0, Math.PI * 2);
  ctx.fill();

  for (let i = 0; i < FL.pipes.length; i++) {
    const p = FL.pipes[i];
    const low = p.gapTop + p.gap;
    ctx.fillStyle = '#22c55e';
    ctx.beginPath();
    ctx.roundRect(p.x, 0, FL_PIPE_W, p.gapTop, 6);
    ctx.roundRect(p.x, low, FL_PIPE_W, 360 - low, 6);
    ctx.fill();
    ctx.fillStyle = 'rgba(255,255,255,.22)';
    ctx.fillRect(p.x + 5, 0, 6, p.gapTop);
    ctx.fillRect(p.x + 5, low, 6, 360 - low);
  }

  ctx.fillStyle = 'rgba(148,163,184,.30)';
  ctx.fillRect(0, 334, 360, 26);

  ctx.save();
  ctx.translate(FL_BIRD_X, FL.birdY);
  ctx.rotate(clamp(FL.birdVy * 0.06, -0.5, 0.9));
  ctx.fillStyle = '#fbbf24';
  ctx.beginPath();
  ctx.ellipse(0, 0, 18, 14, 0, 0, Math.PI * 2);
  ctx.fill();
  ctx.fillStyle = '#f59e0b';
  ctx.beginPath();
  ctx.ellipse(-4, 3, 9, 7, 0.3, 0, Math.PI * 2);
  ctx.fill();
  ctx.fillStyle = '#fff';
  ctx.beginPath();
  ctx.arc(7, -4, 5, 0, Math.PI * 2);
  ctx.fill();
  ctx.fillStyle = '#111827';
  ctx.beginPath();
  ctx.arc(8, -4, 2.4, 0, Math.PI * 2);
  ctx.fill();
  ctx.fillStyle = '#f97316';
  ctx.beginPath();
  ctx.moveTo(16, 0);
  ctx.lineTo(27, 3);
  ctx.lineTo(16, 7);
  ctx.closePath();
  ctx.fill();
  ctx.restore();

  ctx.textBaseline = 'alphabetic';
  ctx.fillStyle = PAL.ink;
  ctx.textAlign = 'center';
  ctx.font = 'bold 18px sans-serif';
  ctx.fillText(t('fl.score', { s: score }), 180, 28);
  ctx.textAlign = 'left';
  ctx.font = 'bold 15px sans-serif';
  ctx.fillText(t('level.n', { n: flLevel() }), 12, 26);
}

cv.addEventListener('mousedown', function (e) {
  if (game !== 'flappy') return;
  e.preventDefault();
  flFlap(false);
});
// Any button flaps, the right one too: its menu would cover the board mid-flight.
cv.addEventListener('contextmenu', function (e) {
  if (game === 'flappy') e.preventDefault();
});

GAMES.flappy = {
  ready() {
    flReset();
    flDraw();
  },
  start() {
    flReset();
    flDraw();
  },
  loop: flLoop,
  draw: flDraw,
  keyAll: flKey,
  hintCommon: 'hint.common.flappy',
};
