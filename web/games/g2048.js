// 2048: all tiles of a 4 × 4 board slide at once, equal tiles that meet merge once per move,
// and every move that changes the board brings a new tile. Turn-based: it draws after each
// move and, for 210 ms after it, on animation frames of its own (never raf or loopRef).

const TILE_BG = {
  2: '#eee4da', 4: '#ede0c8', 8: '#f2b179', 16: '#f59563', 32: '#f67c5f', 64: '#f65e3b',
  128: '#edcf72', 256: '#edcc61', 512: '#edc850', 1024: '#edc53f', 2048: '#edc22e',
};
const TILE_FG = {
  2: '#776e65', 4: '#776e65', 8: '#f9f6f2', 16: '#f9f6f2', 32: '#f9f6f2', 64: '#f9f6f2',
  128: '#f9f6f2', 256: '#f9f6f2', 512: '#f9f6f2', 1024: '#f9f6f2', 2048: '#f9f6f2',
};
const TILE_BG_BIG = '#edc22e';
const TILE_FG_BIG = '#f9f6f2';
const G2048_FOUR = { easy: 0, normal: 0.12, hard: 0.35 };
const G2048_SLIDE = 95;
const G2048_POP = 115;
const G2048_SWIPE = 24;

// gen counts the boards dealt, so an animation frame of an abandoned board does nothing.
const GM = { board: [], over: false, anim: null, animRaf: 0, movesCnt: 0, gen: 0 };
// A tile of 2048 or more was made on this board.
let won = false;

function gReset() {
  stop2048Anim();
  GM.gen++;
  GM.board = [[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]];
  GM.over = false;
  won = false;
  score = 0;
  GM.movesCnt = 0;
  addRandom();
  addRandom();
  if (getDiff('g2048') !== 'hard') return;
  for (let r = 0; r < 4; r++) {
    for (let c = 0; c < 4; c++) {
      if (GM.board[r][c] === 2) {
        GM.board[r][c] = 4;
        return;
      }
    }
  }
}

function emptyCells() {
  const out = [];
  for (let r = 0; r < 4; r++) {
    for (let c = 0; c < 4; c++) if (GM.board[r][c] === 0) out.push([r, c]);
  }
  return out;
}

function addRandom() {
  const cells = emptyCells();
  if (!cells.length) return null;
  const [r, c] = cells[Math.floor(Math.random() * cells.length)];
  GM.board[r][c] = Math.random() < G2048_FOUR[getDiff('g2048')] ? 4 : 2;
  return { r, c };
}

// The four lines of a direction, each as its cells from the leading edge backwards.
function g2048Lines(dir) {
  const lines = [];
  for (let i = 0; i < 4; i++) {
    const line = [];
    for (let j = 0; j < 4; j++) {
      if (dir === 'left') line.push([i, j]);
      else if (dir === 'right') line.push([i, 3 - j]);
      else if (dir === 'up') line.push([j, i]);
      else line.push([3 - j, i]);
    }
    lines.push(line);
  }
  return lines;
}

function move(dir) {
  if (GM.over || paused || GM.anim) return;
  const next = [[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]];
  const movers = [];
  const merged = [];
  let gain = 0;
  let changed = false;
  for (const cells of g2048Lines(dir)) {
    const tiles = cells.filter(([r, c]) => GM.board[r][c] !== 0);
    let d = 0;
    for (let i = 0; i < tiles.length; d++) {
      const [fr, fc] = tiles[i];
      const [tr, tc] = cells[d];
      const v = GM.board[fr][fc];
      const after = tiles[i + 1];
      if (after && GM.board[after[0]][after[1]] === v) {
        next[tr][tc] = v * 2;
        movers.push({ v, fr, fc, tr, tc }, { v, fr: after[0], fc: after[1], tr, tc });
        merged.push({ r: tr, c: tc });
        gain += v * 2;
        changed = true;
        i += 2;
      } else {
        next[tr][tc] = v;
        movers.push({ v, fr, fc, tr, tc });
        if (fr !== tr || fc !== tc) changed = true;
        i += 1;
      }
    }
  }
  if (!changed) return;

  GM.board = next;
  score += gain;
  const spawn = addRandom();
  if (getDiff('g2048') === 'hard') {
    GM.movesCnt++;
    if (GM.movesCnt % 8 === 0) addRandom();
  }
  let msg = t(won ? 'g2048.keep' : 'g2048.move');
  if (!won && next.some((row) => row.some((v) => v >= 2048))) {
    won = true;
    msg = t('g2048.win');
  }
  if (isOver()) {
    GM.over = true;
    gameOver(t('g2048.over', { s: score, done: won ? t('g2048.done') : '' }));
  } else {
    setMsg(msg);
  }
  setHud();
  GM.anim = { t0: performance.now(), slide: G2048_SLIDE, pop: G2048_POP, movers, merged, spawn, gen: GM.gen };
  GM.animRaf = requestAnimationFrame(step2048Anim);
}

function isOver() {
  const b = GM.board;
  for (let r = 0; r < 4; r++) {
    for (let c = 0; c < 4; c++) {
      const v = b[r][c];
      if (v === 0 || (c < 3 && v === b[r][c + 1]) || (r < 3 && v === b[r + 1][c])) return false;
    }
  }
  return true;
}

function step2048Anim(now) {
  GM.animRaf = 0;
  const a = GM.anim;
  if (!a) return;
  if (game !== 'g2048' || a.gen !== GM.gen) {
    GM.anim = null;
    return;
  }
  if (now - a.t0 >= a.slide + a.pop) {
    GM.anim = null;
    redrawGame();
    return;
  }
  draw2048(now);
  GM.animRaf = requestAnimationFrame(step2048Anim);
}

function stop2048Anim() {
  if (GM.animRaf) cancelAnimationFrame(GM.animRaf);
  GM.animRaf = 0;
  GM.anim = null;
}

// now: the frame's time stamp; without it, the page clock.
function draw2048(now) {
  clearBoard();
  ctx.fillStyle = PAL.empty;
  ctx.beginPath();
  for (let r = 0; r < 4; r++) {
    for (let c = 0; c < 4; c++) ctx.roundRect(26 + 80 * c, 26 + 80 * r, 68, 68, 10);
  }
  ctx.fill();
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  const a = GM.anim;
  // A frame stamped before the move (the move's clock read came later) shows the start.
  const elapsed = a ? Math.max(0, (now === undefined ? performance.now() : now) - a.t0) : 0;
  if (a && elapsed < a.slide) {
    const p = elapsed / a.slide;
    const e = 1 - (1 - p) * (1 - p) * (1 - p);
    for (const m of a.movers) draw2048Tile(m.v, m.fr + (m.tr - m.fr) * e, m.fc + (m.tc - m.fc) * e, 1);
    return;
  }
  const p = a ? Math.min(1, (elapsed - a.slide) / a.pop) : 1;
  const wave = Math.sin(Math.PI * p);
  // Before the first deal (a theme applied at start-up) the board has no rows yet.
  for (let r = 0; r < GM.board.length; r++) {
    for (let c = 0; c < 4; c++) {
      const v = GM.board[r][c];
      if (!v) continue;
      let scale = 1;
      if (a && a.spawn && a.spawn.r === r && a.spawn.c === c) scale = 0.25 + 0.75 * p + 0.14 * wave;
      else if (a && a.merged.some((m) => m.r === r && m.c === c)) scale = 1 + 0.22 * wave;
      draw2048Tile(v, r, c, scale);
    }
  }
}

function draw2048Tile(v, fr, fc, scale) {
  const side = 68 * scale;
  const cx = 26 + 80 * fc + 34;
  const cy = 26 + 80 * fr + 34;
  roundRectPath(cx - side / 2, cy - side / 2, side, side, 10 * scale);
  ctx.fillStyle = TILE_BG[v] || TILE_BG_BIG;
  ctx.fill();
  if (scale > 1.02) {
    ctx.strokeStyle = 'rgba(255,255,255,.55)';
    ctx.lineWidth = 2;
    ctx.stroke();
  }
  const size = v < 100 ? 32 : v < 1000 ? 26 : 20;
  ctx.font = 'bold ' + size * scale + 'px sans-serif';
  ctx.fillStyle = TILE_FG[v] || TILE_FG_BIG;
  ctx.fillText(String(v), cx, cy + 1);
}

// Keys reach here only while a run goes on unpaused.
function g2048Key(k, e) {
  const dir = ARROW_KEYS[k];
  if (!dir) return;
  e.preventDefault();
  move(dir);
}

// dx, dy in page pixels. It plays whatever board is shown, the ready board included.
function g2048Swipe(dx, dy) {
  if (Math.abs(dx) < G2048_SWIPE && Math.abs(dy) < G2048_SWIPE) return;
  if (Math.abs(dx) > Math.abs(dy)) move(dx > 0 ? 'right' : 'left');
  else move(dy > 0 ? 'down' : 'up');
}

// A pause lands on the final board: the slide is finished at once, under the pause card.
function g2048Pause() {
  if (!GM.anim) return;
  stop2048Anim();
  draw2048();
}

GAMES.g2048 = {
  ready() {
    gReset();
    draw2048();
  },
  start() {
    gReset();
    draw2048();
  },
  draw: draw2048,
  key: g2048Key,
  swipe: g2048Swipe,
  pause: g2048Pause,
  bump: true,
};
