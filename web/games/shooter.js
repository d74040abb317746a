// Vertical shooter: the ship fires upwards by itself while held keys move it; enemies drop in
// from the top, faster and more often as the level (one per 100 points) rises, weaving from
// level 3 and shooting back from level 6. Every motion is a speed in units per ms times the
// frame's time, so the pace does not depend on the display's frame rate.

const SH_DIFFS = {
  easy: { lives: 5, spawn: 1500, speed: 0.05, vary: 0.04, fire: 250 },
  normal: { lives: 3, spawn: 950, speed: 0.075, vary: 0.06, fire: 220 },
  hard: { lives: 2, spawn: 580, speed: 0.10, vary: 0.09, fire: 170 },
};
const SH_SHIP_SPEED = 0.28;
const SH_SHOT_SPEED = 0.42;
const SH_SHIP_Y = 318;
const SH_MIN_X = 18;
const SH_MAX_X = 342;
const SH_WEAVE_FROM = 3;
const SH_FIRE_FROM = 6;
const SH_KEYS = { arrowleft: 'left', a: 'left', arrowright: 'right', d: 'right' };
const TAU = Math.PI * 2;

// One star field for every run: [x, y, radius].
const SH_STARS = (function () {
  const out = [];
  for (let i = 0; i < 28; i++) {
    out.push([Math.floor(Math.random() * 360), Math.floor(Math.random() * 360), 0.6 + Math.random() * 1.6]);
  }
  return out;
})();

const SH = {
  cfg: SH_DIFFS.normal,
  px: 180,
  bullets: [],
  enemies: [],
  ebullets: [],
  keys: { left: false, right: false },
  // The physical key (event code) that set each flag, so its own release clears it whatever
  // the layout or modifiers report as its key then.
  codes: { left: '', right: '' },
  lives: 3,
  fireAcc: 0,
  spawnAcc: 0,
  level: 1,
};

function shRelease() {
  SH.keys.left = false;
  SH.keys.right = false;
  SH.codes.left = '';
  SH.codes.right = '';
}

function shReset() {
  SH.cfg = SH_DIFFS[getDiff('shooter')];
  SH.px = 180;
  SH.bullets = [];
  SH.enemies = [];
  SH.ebullets = [];
  shRelease();
  SH.lives = SH.cfg.lives;
  SH.fireAcc = 0;
  SH.spawnAcc = 0;
  SH.level = 1;
  score = 0;
}

function shSpeedFactor(level) {
  return 1 + (level - 1) * 0.11;
}
function shSpawnInterval(level) {
  return Math.max(260, SH.cfg.spawn / (1 + (level - 1) * 0.15));
}

function shSpawn(level) {
  const x = 30 + Math.random() * 300;
  const phase = Math.random() * 6.28;
  const amp = level >= SH_WEAVE_FROM ? 14 + Math.random() * 18 : 0;
  const vy = (SH.cfg.speed + Math.random() * SH.cfg.vary) * shSpeedFactor(level);
  SH.enemies.push({ x, x0: x, phase, amp, y: -14, vy });
}

// A life lost; at none left the final scene is drawn and the run ends. Answers whether the
// run goes on.
function shLoseLife() {
  SH.lives -= 1;
  if (SH.lives > 0) return true;
  shDraw();
  gameOver(t('sh.over', { s: score }));
  return false;
}

function shLoop(now) {
  if (!running || paused) return;
  const dt = Math.max(0, now - lastT);
  lastT = now;
  const level = 1 + Math.floor(score / 100);
  SH.level = level;

  if (SH.keys.left) SH.px -= SH_SHIP_SPEED * dt;
  if (SH.keys.right) SH.px += SH_SHIP_SPEED * dt;
  SH.px = clamp(SH.px, SH_MIN_X, SH_MAX_X);

  // One shot at most per frame; the excess of a long frame is dropped.
  SH.fireAcc += dt;
  if (SH.fireAcc >= SH.cfg.fire) {
    SH.fireAcc = 0;
    SH.bullets.push({ x: SH.px, y: 300 });
  }
  SH.spawnAcc += dt;
  if (SH.spawnAcc >= shSpawnInterval(level)) {
    SH.spawnAcc = 0;
    shSpawn(level);
  }

  // Lists are walked from the end, so removing the current item is safe.
  const eb = SH.ebullets;
  for (let i = eb.length - 1; i >= 0; i--) {
    const b = eb[i];
    b.y += b.vy * dt;
    if (b.y > 362) {
      eb.splice(i, 1);
    } else if (b.y > 296 && b.y < 340 && Math.abs(b.x - SH.px) < 15) {
      eb.splice(i, 1);
      if (!shLoseLife()) return;
      setMsg(t('sh.hit', { l: SH.lives }));
    }
  }

  const shots = SH.bullets;
  for (let i = shots.length - 1; i >= 0; i--) {
    shots[i].y -= SH_SHOT_SPEED * dt;
    if (shots[i].y < 0) shots.splice(i, 1);
  }

  const en = SH.enemies;
  for (let i = en.length - 1; i >= 0; i--) {
    const e = en[i];
    e.y += e.vy * dt;
    if (e.amp) {
      e.phase += 0.0028 * dt;
      e.x = clamp(e.x0 + Math.sin(e.phase) * e.amp, SH_MIN_X, SH_MAX_X);
    }
    if (level >= SH_FIRE_FROM && e.y > 30 && e.y < 220 && Math.random() < 0.0008 * dt) {
      eb.push({ x: e.x, y: e.y + 20, vy: 0.15 + level * 0.006 });
    }
    let hit = -1;
    for (let j = shots.length - 1; j >= 0; j--) {
      if (Math.abs(shots[j].x - e.x) < 14 && Math.abs(shots[j].y - e.y - 8) < 14) {
        hit = j;
        break;
      }
    }
    if (hit >= 0) {
      shots.splice(hit, 1);
      en.splice(i, 1);
      score += 10;
      setHud();
    } else if (e.y > 330) {
      en.splice(i, 1);
      if (!shLoseLife()) return;
    }
  }

  shDraw();
  setHud();
  raf = requestAnimationFrame(shLoop);
}

// Keys reach here only while a run goes on unpaused.
function shKey(k, e) {
  const side = SH_KEYS[k];
  if (!side) return;
  e.preventDefault();
  SH.keys[side] = true;
  SH.codes[side] = e.code || '';
}

// Every key release, in every run state, paused included.
function shKeyUp(e) {
  const byKey = SH_KEYS[String(e.key || '').toLowerCase()];
  for (const side of ['left', 'right']) {
    if (byKey === side || (e.code && e.code === SH.codes[side])) {
      SH.keys[side] = false;
      SH.codes[side] = '';
    }
  }
}

function shDisc(x, y, r) {
  ctx.moveTo(x + r, y);
  ctx.arc(x, y, r, 0, TAU);
}
function shEllipse(x, y, rx, ry) {
  ctx.moveTo(x + rx, y);
  ctx.ellipse(x, y, rx, ry, 0, 0, TAU);
}

function shDrawEnemy(e) {
  const x = e.x;
  const y = e.y;
  ctx.fillStyle = '#ef4444';
  ctx.beginPath();
  shEllipse(x, y + 14, 10, 10);
  shEllipse(x, y, 13, 8);
  ctx.fill();
  ctx.fillStyle = '#fecaca';
  ctx.beginPath();
  shDisc(x - 4, y + 11, 2.4);
  shDisc(x + 4, y + 11, 2.4);
  ctx.fill();
  ctx.fillStyle = '#b91c1c';
  ctx.beginPath();
  ctx.moveTo(x - 5, y + 4);
  ctx.lineTo(x, y + 10);
  ctx.lineTo(x + 5, y + 4);
  ctx.closePath();
  ctx.fill();
}

function shDrawShip(px) {
  const y = SH_SHIP_Y;
  ctx.fillStyle = '#38bdf8';
  ctx.beginPath();
  ctx.moveTo(px, y - 20);
  ctx.lineTo(px + 13, y + 8);
  ctx.lineTo(px + 4, y + 6);
  ctx.lineTo(px + 4, y + 14);
  ctx.lineTo(px - 4, y + 14);
  ctx.lineTo(px - 4, y + 6);
  ctx.lineTo(px - 13, y + 8);
  ctx.closePath();
  ctx.fill();
  ctx.fillStyle = '#0ea5e9';
  ctx.beginPath();
  ctx.moveTo(px - 10, y + 8);
  ctx.lineTo(px - 18, y + 18);
  ctx.lineTo(px - 4, y + 14);
  ctx.closePath();
  ctx.moveTo(px + 10, y + 8);
  ctx.lineTo(px + 18, y + 18);
  ctx.lineTo(px + 4, y + 14);
  ctx.closePath();
  ctx.fill();
  ctx.fillStyle = '#fef08a';
  ctx.beginPath();
  shDisc(px, y - 4, 4);
  ctx.fill();
}

function shDraw() {
  ctx.globalAlpha = 1;
  ctx.fillStyle = PAL.bg;
  ctx.fillRect(0, 0, 360, 360);

  // The field scrolls down one unit every 30 ms of wall-clock time.
  const drift = performance.now() / 30;
  ctx.fillStyle = 'rgba(148,163,184,.55)';
  ctx.beginPath();
  for (const s of SH_STARS) shDisc(s[0], (s[1] + drift) % 360, s[2]);
  ctx.fill();

  if (SH.bullets.length) {
    ctx.fillStyle = '#fbbf24';
    ctx.beginPath();
    for (const b of SH.bullets) ctx.roundRect(b.x - 2, b.y - 9, 4, 12, 2);
    ctx.fill();
  }

  for (const e of SH.enemies) shDrawEnemy(e);

  for (const b of SH.ebullets) {
    ctx.fillStyle = '#fb7185';
    ctx.beginPath();
    shDisc(b.x, b.y, 4);
    ctx.fill();
    ctx.fillStyle = '#fecdd3';
    ctx.beginPath();
    shDisc(b.x - 1, b.y - 1, 1.6);
    ctx.fill();
  }

  shDrawShip(SH.px);

  ctx.fillStyle = PAL.ink;
  ctx.font = 'bold 17px sans-serif';
  ctx.textBaseline = 'alphabetic';
  ctx.textAlign = 'left';
  ctx.fillText('❤ ' + SH.lives, 12, 24);
  ctx.textAlign = 'center';
  ctx.fillText(t('level.n', { n: SH.level }), 180, 24);
  ctx.textAlign = 'right';
  ctx.fillText(t('sh.score', { s: score }), 348, 24);
  ctx.textAlign = 'left';
}

GAMES.shooter = {
  ready() {
    shReset();
    shDraw();
  },
  start() {
    shReset();
    shDraw();
  },
  loop: shLoop,
  draw: shDraw,
  key: shKey,
  keyUp: shKeyUp,
  // Held keys let go: a key released while paused, hidden or unfocused never reaches the
  // page, and the ship must not drift on when the run goes on.
  pause: shRelease,
  release: shRelease,
};
