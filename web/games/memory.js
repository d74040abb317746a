// Card memory: pairs of symbols face down; two cards per move, a found pair stays open, a
// mismatch is shown for a short peek and turned back. A completed round ends the run and
// the next run plays the next round. Turn-based: no frame loop, one one-shot timer.

const MEM_SYMS = ['🍎', '⭐', '🐟', '🌙', '🍀', '🔔', '🎈', '💎', '🐶', '🌸', '🚗', '🎁'];
const MEM_DIFFS = {
  easy: { cols: 3, rows: 2, peek: 800 },
  normal: { cols: 4, rows: 3, peek: 520 },
  hard: { cols: 4, rows: 5, peek: 380 },
};
const MEM_GAP = 10;

const MEM = {
  cards: [],
  flip: [],
  lock: false,
  moves: 0,
  matched: 0,
  cols: 4,
  rows: 3,
  round: 1,
  gen: 0,
};

function memCfg() {
  const d = MEM_DIFFS[getDiff('memory')];
  return { cols: d.cols, rows: d.rows };
}

function memPeek() {
  return MEM_DIFFS[getDiff('memory')].peek;
}

function memReset() {
  if (!MEM.round) MEM.round = 1;
  const c = memCfg();
  MEM.cols = c.cols;
  MEM.rows = c.rows;
  const pairs = (c.cols * c.rows) / 2;
  const deck = [];
  for (let i = 0; i < pairs; i++) deck.push(MEM_SYMS[i], MEM_SYMS[i]);
  hgShuffle(deck);
  MEM.cards = deck.map(function (sym) {
    return { sym: sym, open: false, matched: false };
  });
  MEM.flip = [];
  MEM.lock = false;
  MEM.moves = 0;
  MEM.matched = 0;
  score = 0;
  MEM.gen++;
}

function memLayout() {
  const cw = Math.min(92, Math.floor((300 - (MEM.cols - 1) * MEM_GAP) / MEM.cols));
  const ch = Math.min(cw, Math.floor((300 - (MEM.rows - 1) * MEM_GAP) / MEM.rows));
  const w = MEM.cols * cw + (MEM.cols - 1) * MEM_GAP;
  const h = MEM.rows * ch + (MEM.rows - 1) * MEM_GAP;
  return {
    cw: cw, ch: ch, gx: MEM_GAP, gy: MEM_GAP,
    ox: Math.floor((360 - w) / 2), oy: Math.floor((340 - h) / 2) + 18,
  };
}

function memCardAt(L, i) {
  const col = i % MEM.cols;
  const row = Math.floor(i / MEM.cols);
  return { x: L.ox + col * (L.cw + L.gx), y: L.oy + row * (L.ch + L.gy) };
}

// The first card whose rectangle holds the point, edges included; -1 in a gap or outside.
function memHit(x, y) {
  const L = memLayout();
  for (let i = 0; i < MEM.cards.length; i++) {
    const c = memCardAt(L, i);
    if (x >= c.x && x <= c.x + L.cw && y >= c.y && y <= c.y + L.ch) return i;
  }
  return -1;
}

function memDraw() {
  const L = memLayout();
  // The context is shared with every other game: set what this drawing relies on.
  ctx.globalAlpha = 1;
  ctx.lineWidth = 1;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillStyle = PAL.bg;
  ctx.fillRect(0, 0, 360, 360);
  const symFont = Math.min(28, Math.floor(0.42 * L.ch)) + 'px sans-serif';
  const backFont = 'bold ' + Math.min(22, Math.floor(0.36 * L.ch)) + 'px sans-serif';
  for (let i = 0; i < MEM.cards.length; i++) {
    const card = MEM.cards[i];
    const p = memCardAt(L, i);
    const cx = p.x + L.cw / 2;
    const cy = p.y + L.ch / 2;
    roundRectPath(p.x, p.y, L.cw, L.ch, 10);
    if (card.matched) {
      ctx.fillStyle = 'rgba(148,163,184,.22)';
      ctx.fill();
      ctx.font = symFont;
      ctx.fillStyle = PAL.ink;
      ctx.fillText(card.sym, cx, cy);
    } else if (card.open) {
      ctx.fillStyle = 'rgba(255,255,255,.92)';
      ctx.fill();
      ctx.strokeStyle = 'rgba(148,163,184,.4)';
      ctx.stroke();
      ctx.font = symFont;
      ctx.fillStyle = '#111827';
      ctx.fillText(card.sym, cx, cy);
    } else {
      ctx.fillStyle = '#64748b';
      ctx.fill();
      roundRectPath(p.x + 4, p.y + 4, L.cw - 8, 7, 4);
      ctx.fillStyle = 'rgba(255,255,255,.22)';
      ctx.fill();
      ctx.font = backFont;
      ctx.fillStyle = 'rgba(255,255,255,.75)';
      ctx.fillText('?', cx, cy);
    }
  }
  ctx.font = 'bold 15px sans-serif';
  ctx.fillStyle = PAL.ink;
  ctx.textBaseline = 'alphabetic';
  ctx.fillText(t('memory.hud', { r: MEM.round, m: MEM.moves }), 180, 24);
  ctx.textAlign = 'left';
}

// The end of a mismatch's peek, for the deal that started it. It may land while paused:
// the redraw then keeps the pause card.
function memPeekEnd(gen) {
  if (game !== 'memory' || MEM.gen !== gen) return;
  for (const i of MEM.flip) MEM.cards[i].open = false;
  MEM.flip = [];
  MEM.lock = false;
  redrawGame();
}

function memTurn(i) {
  const card = MEM.cards[i];
  if (card.open || card.matched || MEM.flip.includes(i)) return;
  card.open = true;
  MEM.flip.push(i);
  let found = false;
  if (MEM.flip.length === 2) {
    MEM.moves++;
    const a = MEM.cards[MEM.flip[0]];
    const b = MEM.cards[MEM.flip[1]];
    if (a.sym === b.sym) {
      a.matched = true;
      b.matched = true;
      MEM.matched += 2;
      score += 50;
      MEM.flip = [];
      found = true;
    } else {
      MEM.lock = true;
      setTimeout(memPeekEnd, memPeek(), MEM.gen);
    }
  }
  memDraw();
  if (!found) return;
  setHud();
  if (MEM.matched < MEM.cards.length) return;
  const lv = MEM.round;
  MEM.round++;
  gameOver(t('memory.win', { lv: lv, m: MEM.moves }));
}

cv.addEventListener('click', function (e) {
  if (game !== 'memory' || paused) return;
  if (!running) {
    startGame();
    return;
  }
  if (MEM.lock || MEM.flip.length >= 2) return;
  const p = canvasPoint(e);
  const i = memHit(p.x, p.y);
  if (i >= 0) memTurn(i);
});

GAMES.memory = {
  ready() {
    MEM.round = 1;
    memReset();
    memDraw();
  },
  start() {
    memReset();
    memDraw();
  },
  restart() {
    memReset();
    memDraw();
    setMsg(t('memory.hud', { r: MEM.round, m: 0 }));
  },
  draw: memDraw,
};
