// Word builder: a clue, a bank of character tiles with decoys, and four slots to fill in
// order. A four-character idiom in Chinese, a four-letter word in English; the 24 words of a
// language come in one shuffled cycle. The run never ends by itself; every right answer
// offers the score to the best.

const WB_ZH = [
  { w: '兴高采烈', c: '形容非常高兴的样子' },
  { w: '一帆风顺', c: '比喻事情进行得非常顺利' },
  { w: '画蛇添足', c: '多此一举，反而把事弄坏' },
  { w: '守株待兔', c: '死守经验，不知变通' },
  { w: '井底之蛙', c: '比喻见识短浅的人' },
  { w: '掩耳盗铃', c: '自己欺骗自己' },
  { w: '亡羊补牢', c: '出了问题后及时补救' },
  { w: '刻舟求剑', c: '拘泥成法，不知变通' },
  { w: '对牛弹琴', c: '对不懂的人讲大道理' },
  { w: '狐假虎威', c: '借别人的威势吓唬人' },
  { w: '雪中送炭', c: '在别人困难时给予帮助' },
  { w: '锦上添花', c: '在美好的基础上再好上加好' },
  { w: '破釜沉舟', c: '下定决心，不留退路' },
  { w: '卧薪尝胆', c: '刻苦自励，发愤图强' },
  { w: '三顾茅庐', c: '诚心诚意地邀请人才' },
  { w: '杯弓蛇影', c: '疑神疑鬼，自相惊扰' },
  { w: '水滴石穿', c: '坚持不懈就能成功' },
  { w: '愚公移山', c: '有毅力，不怕困难' },
  { w: '一箭双雕', c: '做一件事得到两种收获' },
  { w: '半途而废', c: '事情做到一半就放弃' },
  { w: '精益求精', c: '已经很好还要求更好' },
  { w: '举一反三', c: '从一件事类推而知道许多事' },
  { w: '不耻下问', c: '向不如自己的人请教也不觉得丢脸' },
  { w: '胸有成竹', c: '做事之前已有全面的考虑' },
];

const WB_EN = [
  { w: 'BOOK', c: 'Pages you read' },
  { w: 'STAR', c: 'Shines in the night sky' },
  { w: 'FIRE', c: 'Gives light and heat' },
  { w: 'WIND', c: 'Moving air' },
  { w: 'RAIN', c: 'Water falling from clouds' },
  { w: 'TREE', c: 'Tall plant with leaves' },
  { w: 'MOON', c: 'Earth\u2019s natural satellite' },
  { w: 'GOLD', c: 'A shiny yellow metal' },
  { w: 'TIME', c: 'What a clock measures' },
  { w: 'LOVE', c: 'Deep affection' },
  { w: 'DARK', c: 'With little or no light' },
  { w: 'BLUE', c: 'Color of a clear sky' },
  { w: 'FISH', c: 'Lives and swims in water' },
  { w: 'BIRD', c: 'Animal with feathers and wings' },
  { w: 'DOOR', c: 'You open it to enter a room' },
  { w: 'HOME', c: 'The place where you live' },
  { w: 'ROAD', c: 'Cars drive on it' },
  { w: 'SONG', c: 'A piece of music with words' },
  { w: 'HAND', c: 'Has five fingers' },
  { w: 'MILK', c: 'White drink from a cow' },
  { w: 'KITE', c: 'Flies on a string' },
  { w: 'LEAF', c: 'Green part of a plant' },
  { w: 'SNOW', c: 'White flakes in winter' },
  { w: 'WOLF', c: 'Wild animal that howls' },
];

// "月" stands twice in the pool, so two decoys can both be "月".
const WB_ZH_POOL = Array.from('天地人和风花雪月山水火木金土日月星辰江河湖海春夏秋冬东西南北上下左右大小多少长短高低明暗早晚真假好坏新旧');
const WB_EN_POOL = Array.from('ABCDEFGHIJKLMNOPQRSTUVWXYZ');

const WB_STEP_MS = 520;
const WB_ANIM_MS = 450;
const WB_SLOT_W = 60;
const WB_SLOT_H = 56;
const WB_SLOT_GAP = 8;
const WB_SLOT_X = 48;
const WB_SLOT_Y = 278;
const WB_GAP = 8;

const WB = {
  list: null,
  order: null,
  perc: 0,
  answer: '',
  clue: '',
  tiles: [],
  cols: 5,
  size: 56,
  slots: [null, null, null, null],
  level: 1,
  lock: false,
  flash: 0,
  shake: 0,
  timer: 0,
  gen: 0,
  animRaf: 0,
};

function wbDecoys() {
  const d = getDiff('word');
  return d === 'easy' ? 2 : d === 'hard' ? 6 : 4;
}

function wbPick() {
  const table = LANG === 'en' ? WB_EN : WB_ZH;
  if (table !== WB.list || !WB.order || !WB.order.length) {
    WB.list = table;
    WB.order = hgShuffle(table.map(function (_, i) { return i; }));
    WB.perc = 0;
  }
  if (!(WB.perc < WB.order.length)) WB.perc = 0;
  const entry = WB.list[WB.order[WB.perc]];
  WB.answer = entry.w;
  WB.clue = entry.c;
  WB.perc = (WB.perc + 1) % WB.order.length;
}

// The decoys come from the pool of the table the answer was taken from: after a language
// switch the word on the board is still of the old language until it is solved.
function wbBuildTiles() {
  const chars = Array.from(WB.answer);
  const pool = (WB.list === WB_EN ? WB_EN_POOL : WB_ZH_POOL).filter(function (ch) {
    return !chars.includes(ch);
  });
  const decoys = hgShuffle(pool).slice(0, wbDecoys());
  WB.tiles = hgShuffle(chars.concat(decoys)).map(function (ch, i) {
    return { ch: ch, id: i, used: false };
  });
  const n = WB.tiles.length;
  WB.cols = n <= 6 ? 3 : n <= 8 ? 4 : 5;
  WB.size = WB.cols === 3 ? 64 : WB.cols === 4 ? 60 : 56;
  WB.slots = [null, null, null, null];
  WB.lock = false;
  WB.flash = 0;
  WB.shake = 0;
  WB.gen++;
}

function wbNew(resetLevel) {
  if (resetLevel) WB.level = 1;
  wbPick();
  wbBuildTiles();
}

function wbRestartSame() {
  if (!WB.answer) {
    wbNew(true);
    return;
  }
  wbBuildTiles();
}

function wbLayout() {
  const size = WB.size;
  const cols = WB.cols;
  const rows = 2;
  const bw = cols * size + (cols - 1) * WB_GAP;
  const bh = rows * size + (rows - 1) * WB_GAP;
  return {
    size: size, gap: WB_GAP, cols: cols, rows: rows,
    bx: Math.floor((360 - bw) / 2), by: 92 + Math.floor((160 - bh) / 2),
    sw: WB_SLOT_W, sh: WB_SLOT_H, sg: WB_SLOT_GAP, sx: WB_SLOT_X, sy: WB_SLOT_Y,
  };
}

function wbTileRect(L, i) {
  return {
    x: L.bx + (i % L.cols) * (L.size + L.gap),
    y: L.by + Math.floor(i / L.cols) * (L.size + L.gap),
  };
}

// Greedy fill to 320 units in the clue's font: by words in English, by characters in Chinese
// (the page language decides, not the clue's); two lines at most.
function wbClueLines() {
  ctx.font = 'bold 15px sans-serif';
  const en = LANG === 'en';
  const parts = en ? WB.clue.split(' ') : Array.from(WB.clue);
  const lines = [];
  let line = '';
  for (const part of parts) {
    const candidate = line ? line + (en ? ' ' : '') + part : part;
    if (ctx.measureText(candidate).width > 320 && line) {
      lines.push(line);
      line = part;
    } else {
      line = candidate;
    }
  }
  if (line) lines.push(line);
  return lines.slice(0, 2);
}

function wbWordFromSlots() {
  if (WB.slots.some(function (s) { return s === null; })) return '';
  return WB.slots.map(function (id) { return WB.tiles[id].ch; }).join('');
}

function wbAge(t) {
  return t ? performance.now() - t : Infinity;
}

function wbAnimating() {
  return wbAge(WB.shake) < WB_ANIM_MS || wbAge(WB.flash) < WB_ANIM_MS;
}

// The handle is cleared first: a frame that finds another game current must not leave it
// set, or no later animation could ask for a frame again.
function wbAnimFrame() {
  WB.animRaf = 0;
  if (game !== 'word') return;
  redrawGame();
  if (wbAnimating()) wbKickAnim();
}

function wbKickAnim() {
  if (!WB.animRaf) WB.animRaf = requestAnimationFrame(wbAnimFrame);
}

function wbFail() {
  WB.lock = true;
  WB.shake = performance.now();
  setMsg(t('wb.bad'));
  wbDraw();
  wbKickAnim();
  gameStep('word', WB, WB_STEP_MS, function () {
    WB.tiles.forEach(function (tile) { tile.used = false; });
    WB.slots = [null, null, null, null];
    WB.lock = false;
    WB.shake = 0;
    redrawGame();
  });
}

function wbSuccess() {
  WB.lock = true;
  WB.flash = performance.now();
  score += 100;
  setBest(score);
  showBest();
  setHud();
  setMsg(t('wb.done'));
  wbDraw();
  wbKickAnim();
  gameStep('word', WB, WB_STEP_MS, function () {
    WB.level++;
    wbNew(false);
    WB.flash = 0;
    WB.lock = false;
    redrawGame();
    setMsg(t('p.word'));
  });
}

function wbCheck() {
  if (wbWordFromSlots() === WB.answer) wbSuccess();
  else wbFail();
}

function wbClick(e) {
  if (game !== 'word' || paused) return;
  if (!running) {
    startGame();
    return;
  }
  if (WB.lock || WB.flash || WB.shake) return;
  const p = canvasPoint(e);
  if (p.y >= WB_SLOT_Y - 4 && p.y <= WB_SLOT_Y + WB_SLOT_H + 4) {
    const k = Math.floor((p.x - 78) / 68 + 0.5);
    if (k >= 0 && k <= 3 && Math.abs(p.x - (78 + 68 * k)) <= 33 && WB.slots[k] !== null) {
      WB.tiles[WB.slots[k]].used = false;
      WB.slots.splice(k, 1);
      WB.slots.push(null);
      wbDraw();
      return;
    }
  }
  const L = wbLayout();
  for (let i = 0; i < WB.tiles.length; i++) {
    const tile = WB.tiles[i];
    const r = wbTileRect(L, i);
    if (tile.used || p.x < r.x || p.x > r.x + L.size || p.y < r.y || p.y > r.y + L.size) continue;
    const free = WB.slots.indexOf(null);
    if (free < 0) return;
    WB.slots[free] = tile.id;
    tile.used = true;
    wbDraw();
    if (WB.slots.indexOf(null) < 0) wbCheck();
    return;
  }
}
cv.addEventListener('click', wbClick);

function wbCenteredText(text, x, y) {
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(text, x, y);
}

function wbDraw() {
  const dark = themeIsDark();
  const L = wbLayout();
  clearBoard();

  ctx.font = 'bold 13px sans-serif';
  ctx.textBaseline = 'alphabetic';
  ctx.textAlign = 'left';
  ctx.fillStyle = PAL.ink;
  ctx.fillText(t('wb.level', { n: WB.level }), 12, 20);
  ctx.textAlign = 'right';
  ctx.fillStyle = '#f97316';
  ctx.fillText(t('diff.' + getDiff('word')), 348, 20);

  const lines = wbClueLines();
  ctx.textAlign = 'center';
  ctx.fillStyle = PAL.ink;
  lines.forEach(function (line, i) { ctx.fillText(line, 180, 42 + 18 * i); });

  const faceFill = dark ? '#1f2937' : '#fffdf8';
  const faceLine = dark ? 'rgba(148,163,184,.55)' : '#e2d6c0';
  ctx.font = 'bold ' + Math.floor(L.size * 0.5) + 'px sans-serif';
  WB.tiles.forEach(function (tile, i) {
    const r = wbTileRect(L, i);
    roundRectPath(r.x, r.y, L.size, L.size, 10);
    if (tile.used) {
      ctx.fillStyle = 'rgba(148,163,184,.14)';
      ctx.fill();
      ctx.lineWidth = 1;
      ctx.strokeStyle = dark ? 'rgba(148,163,184,.25)' : 'rgba(148,163,184,.35)';
      ctx.stroke();
      return;
    }
    ctx.fillStyle = faceFill;
    ctx.fill();
    ctx.lineWidth = 1.2;
    ctx.strokeStyle = faceLine;
    ctx.stroke();
    ctx.fillStyle = PAL.ink;
    wbCenteredText(tile.ch, r.x + L.size / 2, r.y + L.size / 2 + 1);
  });

  let shift = 0;
  const shakeAge = wbAge(WB.shake);
  if (shakeAge < WB_ANIM_MS) {
    const p = shakeAge / WB_ANIM_MS;
    shift = Math.sin(p * 8 * Math.PI) * 6 * (1 - p);
  }
  const flashing = wbAge(WB.flash) < WB_ANIM_MS;
  const firstEmpty = WB.slots.indexOf(null);
  ctx.font = 'bold 30px sans-serif';
  for (let k = 0; k < 4; k++) {
    const x = L.sx + k * (L.sw + L.sg) + shift;
    roundRectPath(x, L.sy, L.sw, L.sh, 10);
    const id = WB.slots[k];
    if (id !== null) {
      ctx.fillStyle = flashing ? 'rgba(34,197,94,.28)' : faceFill;
      ctx.fill();
      ctx.lineWidth = flashing ? 2 : 1.2;
      ctx.strokeStyle = flashing ? '#22c55e' : faceLine;
      ctx.stroke();
      ctx.fillStyle = PAL.ink;
      wbCenteredText(WB.tiles[id].ch, x + L.sw / 2, L.sy + L.sh / 2 + 1);
      continue;
    }
    ctx.fillStyle = 'rgba(148,163,184,.14)';
    ctx.fill();
    if (k === firstEmpty && !WB.lock) {
      ctx.setLineDash([4, 3]);
      ctx.lineWidth = 1.8;
      ctx.strokeStyle = '#f97316';
      ctx.stroke();
      ctx.setLineDash([]);
    } else {
      ctx.lineWidth = 1;
      ctx.strokeStyle = dark ? 'rgba(148,163,184,.35)' : 'rgba(148,163,184,.45)';
      ctx.stroke();
    }
  }
  ctx.textAlign = 'left';
  ctx.textBaseline = 'alphabetic';
}

GAMES.word = {
  ready() {
    wbNew(true);
    wbDraw();
  },
  start() {
    WB.lock = false;
    WB.flash = 0;
    WB.shake = 0;
    wbDraw();
  },
  restart() {
    wbRestartSame();
    wbDraw();
    setMsg(t('p.word'));
  },
  draw: wbDraw,
};
