// Box pushing: walk the figure through a walled grid and push every box onto a goal. Six
// hand-made levels per difficulty in a shuffled order, then endless levels made by pulling
// boxes backwards away from their goals, so every generated level can be solved. The run
// never ends by itself; every solved level offers the score to the best.

const SK_PACKS = {
  easy: [
    ["#######", "#     #", "#  .  #", "#  $  #", "#  @  #", "#######"],
    ["#######", "#     #", "# .$  #", "#  @  #", "#######"],
    ["########", "#.     #", "#   $. #", "#$     #", "#@     #", "########"],
    ["########", "#      #", "#     @#", "# .  $ #", "#.$    #", "########"],
    ["########", "# .  . #", "# $  $ #", "#  @   #", "########"],
    ["########", "#      #", "#  ..$ #", "#  $   #", "#    @ #", "########"],
  ],
  normal: [
    ["##########", "#   #    #", "# . # .  #", "#   #    #", "# $ # $  #", "#   @    #", "#        #", "##########"],
    ["##########", "#        #", "#  .  .  #", "#  $  $  #", "#  ###   #", "#   @    #", "#        #", "##########"],
    ["##########", "#        #", "#  ..    #", "#  $$    #", "#   #    #", "#   @    #", "#        #", "##########"],
    ["#########", "# .     #", "#     . #", "#  $ @  #", "#  $    #", "#       #", "#########"],
    ["#########", "#       #", "#   @ $ #", "#   .   #", "#  $    #", "#     . #", "#########"],
    ["#########", "#       #", "#  $    #", "# .  .  #", "# @   $ #", "#       #", "#########"],
  ],
  hard: [
    ["##########", "# . . .  #", "# $ $ $  #", "#   @    #", "#        #", "#   .    #", "#   $    #", "#        #", "##########"],
    ["##########", "#   . $  #", "#     .# #", "# #      #", "#   $    #", "##  @  # #", "#  $ .   #", "##########"],
    ["##########", "#        #", "#  .  .  #", "#  $  $  #", "#   # ## #", "#   @    #", "#        #", "##########"],
    ["#########", "#   . # #", "#   #@  #", "#   #$$ #", "##    . #", "#       #", "#########"],
    ["##########", "#.#    # #", "#     $ .#", "#  $     #", "#        #", "# $      #", "#  @ #  .#", "##########"],
    ["##########", "#        #", "#  .  .  #", "#  $  $  #", "#  ## #  #", "#   @    #", "#        #", "##########"],
  ],
};

// Endless levels by difficulty: size with the outer ring, boxes and inner walls for level k,
// pulls tried and pulls needed per attempt.
const SK_GEN = {
  easy: { cols: 8, rows: 7, boxes: () => 2, walls: () => 0, tries: 26, need: 16 },
  normal: {
    cols: 9, rows: 8, boxes: (k) => 2 + Math.min(1, Math.floor((k - 1) / 4)), walls: (k) => 1 + (k % 2),
    tries: 58, need: 28,
  },
  hard: {
    cols: 10, rows: 9, boxes: (k) => Math.min(4, 3 + Math.min(2, Math.floor((k - 1) / 3))),
    walls: (k) => 2 + (k % 2), tries: 95, need: 46,
  },
};
const SK_ATTEMPTS = 80;
const SK_FALLBACK = SK_PACKS.easy[0];
const SK_DIRS = [[-1, 0], [1, 0], [0, -1], [0, 1]];
// The step (rows, columns) of each arrow.
const SK_STEPS = { up: [-1, 0], down: [1, 0], left: [0, -1], right: [0, 1] };

const SK = {
  packs: SK_PACKS,
  pack: [],
  level: 0,
  endless: false,
  eCount: 0,
  walls: [],
  goals: [],
  boxes: [],
  px: 0,
  py: 0,
  rows: 0,
  cols: 0,
  steps: 0,
};

function skReset() {
  SK.pack = hgShuffle(SK.packs[getDiff('sokoban')].slice());
  SK.level = 0;
  SK.endless = false;
  SK.eCount = 0;
  score = 0;
  skLoad(0);
}

function skLoad(index) {
  const text = SK.pack[index];
  SK.rows = text.length;
  SK.cols = text[0].length;
  SK.walls = [];
  SK.goals = [];
  SK.boxes = [];
  for (let r = 0; r < SK.rows; r++) {
    const wallRow = [];
    const goalRow = [];
    for (let c = 0; c < SK.cols; c++) {
      const ch = text[r][c] || ' ';
      wallRow.push(ch === '#');
      goalRow.push(ch === '.' || ch === '*' || ch === '+');
      if (ch === '@' || ch === '+') {
        SK.px = c;
        SK.py = r;
      }
      if (ch === '$' || ch === '*') SK.boxes.push({ r: r, c: c });
    }
    SK.walls.push(wallRow);
    SK.goals.push(goalRow);
  }
  SK.steps = 0;
}

function skBoxAt(r, c) {
  for (let i = 0; i < SK.boxes.length; i++) {
    if (SK.boxes[i].r === r && SK.boxes[i].c === c) return SK.boxes[i];
  }
  return null;
}

function skInside(r, c) {
  return r >= 0 && c >= 0 && r < SK.rows && c < SK.cols;
}

function skMove(dr, dc) {
  if (paused) return;
  const tr = SK.py + dr;
  const tc = SK.px + dc;
  if (!skInside(tr, tc) || SK.walls[tr][tc]) return;
  const box = skBoxAt(tr, tc);
  if (box) {
    const br = tr + dr;
    const bc = tc + dc;
    if (!skInside(br, bc) || SK.walls[br][bc] || skBoxAt(br, bc)) return;
    box.r = br;
    box.c = bc;
  }
  SK.px = tc;
  SK.py = tr;
  SK.steps++;
  setHud();
  skDraw();
  if (SK.boxes.every(function (b) { return SK.goals[b.r][b.c]; })) skSolved();
}

// The endless case comes first: there the pack holds one level, which would also count as
// the last hand-made one and restart endless mode at 1 after every solve.
function skSolved() {
  if (SK.endless) {
    score += 100;
    setBest(score);
    const solved = SK.eCount;
    SK.eCount++;
    skEnter(skGenLevel(SK.eCount));
    setMsg(t('soko.win', { n: solved }));
  } else if (SK.level >= SK.pack.length - 1) {
    SK.endless = true;
    SK.eCount = 1;
    score += 200;
    setBest(score);
    skEnter(skGenLevel(1));
    setMsg(t('soko.endless'));
  } else {
    SK.level++;
    score += 100;
    setBest(score);
    setHud();
    skLoad(SK.level);
    skDraw();
    setMsg(t('soko.win', { n: SK.level }));
  }
}

function skEnter(text) {
  SK.pack = [text];
  SK.level = 0;
  skLoad(0);
  setHud();
  skDraw();
}

// Reverse play from a solved position: boxes start on their goals and are pulled away, so
// pushing them back along the pulls solves the level.
function skGenLevel(k) {
  const g = SK_GEN[getDiff('sokoban')];
  const rows = g.rows;
  const cols = g.cols;
  const boxCount = g.boxes(k);
  const wallCount = g.walls(k);
  const inner = (r, c) => r >= 1 && c >= 1 && r <= rows - 2 && c <= cols - 2;
  for (let attempt = 0; attempt < SK_ATTEMPTS; attempt++) {
    const wall = new Uint8Array(rows * cols);
    const goal = new Uint8Array(rows * cols);
    const boxAt = new Int8Array(rows * cols).fill(-1);
    for (let r = 0; r < rows; r++) {
      for (let c = 0; c < cols; c++) if (!inner(r, c)) wall[r * cols + c] = 1;
    }
    const cells = [];
    for (let r = 1; r <= rows - 2; r++) {
      for (let c = 1; c <= cols - 2; c++) cells.push(r * cols + c);
    }
    hgShuffle(cells);
    let at = 0;
    for (let i = 0; i < wallCount; i++) wall[cells[at++]] = 1;
    const boxes = [];
    const prev = [];
    for (let i = 0; i < boxCount; i++) {
      const cell = cells[at++];
      goal[cell] = 1;
      boxAt[cell] = i;
      boxes.push(cell);
      prev.push(-1);
    }
    let player = cells[at];
    let pulls = 0;
    const reach = new Uint8Array(rows * cols);
    const stack = [];
    for (let n = 0; n < g.tries; n++) {
      reach.fill(0);
      stack.length = 0;
      stack.push(player);
      reach[player] = 1;
      while (stack.length) {
        const cell = stack.pop();
        const r = Math.floor(cell / cols);
        const c = cell % cols;
        for (const [dr, dc] of SK_DIRS) {
          const nr = r + dr;
          const nc = c + dc;
          const next = nr * cols + nc;
          if (!inner(nr, nc) || reach[next] || wall[next] || boxAt[next] >= 0) continue;
          reach[next] = 1;
          stack.push(next);
        }
      }
      const legal = [];
      for (let b = 0; b < boxes.length; b++) {
        const r = Math.floor(boxes[b] / cols);
        const c = boxes[b] % cols;
        for (const [dr, dc] of SK_DIRS) {
          if (!inner(r + dr, c + dc) || !inner(r + 2 * dr, c + 2 * dc)) continue;
          const stand = (r + dr) * cols + c + dc;
          const back = (r + 2 * dr) * cols + c + 2 * dc;
          if (wall[back] || boxAt[back] >= 0 || !reach[stand] || stand === prev[b]) continue;
          legal.push([b, stand, back]);
        }
      }
      if (!legal.length) break;
      const [b, stand, back] = legal[Math.floor(Math.random() * legal.length)];
      prev[b] = boxes[b];
      boxAt[boxes[b]] = -1;
      boxes[b] = stand;
      boxAt[stand] = b;
      player = back;
      pulls++;
    }
    if (pulls < g.need) continue;
    if (boxes.every(function (cell) { return goal[cell]; })) continue;
    const text = [];
    for (let r = 0; r < rows; r++) {
      let line = '';
      for (let c = 0; c < cols; c++) {
        const cell = r * cols + c;
        if (wall[cell]) line += '#';
        else if (boxAt[cell] >= 0) line += goal[cell] ? '*' : '$';
        else if (cell === player) line += goal[cell] ? '+' : '@';
        else line += goal[cell] ? '.' : ' ';
      }
      text.push(line);
    }
    return text;
  }
  return SK_FALLBACK.slice();
}

function skDraw() {
  ctx.fillStyle = PAL.bg;
  ctx.fillRect(0, 0, 360, 360);
  if (!SK.rows) return;  // a theme applied before the first reset: no level yet
  const cell = Math.max(20, Math.min(42, Math.floor(330 / SK.cols), Math.floor(310 / SK.rows)));
  const left = Math.floor((360 - SK.cols * cell) / 2);
  const top = 44 + Math.floor((360 - 44 - SK.rows * cell) / 2);
  for (let r = 0; r < SK.rows; r++) {
    for (let c = 0; c < SK.cols; c++) {
      const x = left + c * cell;
      const y = top + r * cell;
      if (SK.walls[r][c]) {
        roundRectPath(x + 1, y + 1, cell - 2, cell - 2, 5);
        ctx.fillStyle = 'rgba(100,116,139,.72)';
        ctx.fill();
        roundRectPath(x + 4, y + 4, cell - 8, 5, 2);
        ctx.fillStyle = 'rgba(255,255,255,.08)';
        ctx.fill();
      } else {
        roundRectPath(x + 1, y + 1, cell - 2, cell - 2, 4);
        ctx.fillStyle = 'rgba(148,163,184,.08)';
        ctx.fill();
      }
      if (SK.goals[r][c]) {
        ctx.beginPath();
        ctx.arc(x + cell / 2, y + cell / 2, 0.16 * cell, 0, Math.PI * 2);
        ctx.strokeStyle = '#f97316';
        ctx.lineWidth = 2;
        ctx.stroke();
      }
    }
  }
  for (const b of SK.boxes) {
    const x = left + b.c * cell;
    const y = top + b.r * cell;
    roundRectPath(x + 0.16 * cell, y + 0.16 * cell, 0.68 * cell, 0.68 * cell, 5);
    ctx.fillStyle = SK.goals[b.r][b.c] ? '#22c55e' : '#f59e0b';
    ctx.fill();
    ctx.beginPath();
    ctx.moveTo(x + 0.32 * cell, y + 0.32 * cell);
    ctx.lineTo(x + 0.68 * cell, y + 0.68 * cell);
    ctx.moveTo(x + 0.68 * cell, y + 0.32 * cell);
    ctx.lineTo(x + 0.32 * cell, y + 0.68 * cell);
    ctx.strokeStyle = 'rgba(255,255,255,.45)';
    ctx.lineWidth = 1.5;
    ctx.stroke();
  }
  const x = left + SK.px * cell;
  const y = top + SK.py * cell;
  ctx.beginPath();
  ctx.arc(x + cell / 2, y + cell / 2, 0.27 * cell, 0, Math.PI * 2);
  ctx.fillStyle = '#38bdf8';
  ctx.fill();
  ctx.beginPath();
  ctx.arc(x + 0.42 * cell, y + 0.45 * cell, 0.05 * cell, 0, Math.PI * 2);
  ctx.moveTo(x + 0.63 * cell, y + 0.45 * cell);
  ctx.arc(x + 0.58 * cell, y + 0.45 * cell, 0.05 * cell, 0, Math.PI * 2);
  ctx.fillStyle = '#fff';
  ctx.fill();
  const header = SK.endless
    ? t('soko.endlesshud', { n: SK.eCount, s: SK.steps })
    : t('soko.steps', { n: SK.level + 1, total: SK.pack.length, s: SK.steps });
  ctx.font = 'bold 17px sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'alphabetic';
  ctx.fillStyle = PAL.ink;
  ctx.fillText(header, 180, 28);
  ctx.textAlign = 'left';
}

function skKey(k, e) {
  const step = SK_STEPS[ARROW_KEYS[k]];
  if (!step) return;
  e.preventDefault();
  skMove(step[0], step[1]);
}

GAMES.sokoban = {
  ready() {
    skReset();
    skDraw();
  },
  start() {
    skReset();
    skDraw();
  },
  restart() {
    skLoad(SK.level);
    skDraw();
    setMsg(t('soko.retry', { n: SK.endless ? SK.eCount : SK.level + 1 }));
  },
  draw: skDraw,
  key: skKey,
};
