// Character merge: a short passage with its targets marked in orange and a grid of tiles.
// In Chinese the tiles are components, and selecting the parts of a target character in any
// order merges them; in English they are letters, and the marked words are spelt one letter
// at a time. The run never ends by itself; every solve offers the score to the best.

const HG_CFG = {
  zh: {
    easy: { n: 3, decoys: 1, hints: 2, allow3: false },
    normal: { n: 5, decoys: 3, hints: 2, allow3: false },
    hard: { n: 7, decoys: 5, hints: 1, allow3: true },
  },
  en: {
    easy: { n: 3, decoys: 0, hints: 2 },
    normal: { n: 5, decoys: 0, hints: 2 },
    hard: { n: 6, decoys: 1, hints: 1 },
  },
};
const HG_FAIL_MS = 480;
const HG_NEXT_MS = 680;
const HG_SOLVED_MS = 320;
const HG_HINT_MS = 7000;
const HG_SHAKE_MS = 470;
const HG_FLOAT_MS = 540;
const HG_FONT = '"Microsoft YaHei", "PingFang SC", sans-serif';
const HG_GREEN = ['#15803d', '#4ade80'];
const HG_ORANGE = ['#ea580c', '#fdba74'];
const HG_LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';

const HG = {
  mode: 'zh',
  level: 1,
  order: [],
  orderMode: '',
  cur: null,
  picked: null,
  targets: [],
  tiles: [],
  sel: [],
  maxSel: 3,
  hintIds: [],
  hintUsed: 0,
  hintMax: 2,
  lock: false,
  shakeT: 0,
  flashT: 0,
  gen: 0,
  grid: null,
  hintRect: { x: 278, y: 2, w: 72, h: 22 },
  trayRect: { x: 22, y: 298, w: 316, h: 54 },
  hintTimer: 0,
  timer: 0,
  animRaf: 0,
  puzzleTitle: '',
  puzzleText: '',
};


function hgCfg() {
  return HG_CFG[HG.mode === 'en' ? 'en' : 'zh'][getDiff('hg')];
}

function hgAddDecoys(tiles, count) {
  for (let i = 0; i < count; i++) {
    tiles.push({ ch: HG_DECOYS[Math.floor(Math.random() * HG_DECOYS.length)], used: false, idx: 0 });
  }
}

function hgCopyTarget(c) {
  return { ch: c.ch, parts: c.parts.slice() };
}

function hgZhongPick(cands, cfg) {
  const three = hgShuffle(cands.filter(function (c) { return c.parts.length === 3; }));
  const two = hgShuffle(cands.filter(function (c) { return c.parts.length !== 3; }));
  const chosen = [];
  if (cfg.allow3 && three.length) chosen.push(three.shift());
  while (chosen.length < cfg.n && two.length) chosen.push(two.shift());
  while (chosen.length < cfg.n && three.length) chosen.push(three.shift());
  return hgShuffle(chosen).map(hgCopyTarget);
}

// Fields every deal sets alike, after its targets and tiles.
function hgDealt(pz, targets, tiles, cfg) {
  hgShuffle(tiles).forEach(function (tile, i) { tile.idx = i; });
  HG.targets = targets;
  HG.tiles = tiles;
  HG.sel = [];
  HG.hintIds = [];
  HG.hintUsed = 0;
  HG.hintMax = cfg.hints;
  HG.lock = false;
  HG.shakeT = 0;
  HG.flashT = 0;
  HG.cur = pz;
  HG.gen++;
  hgLayout();
}

function hgBuildZh(pz, cfg, fixed) {
  const chosen = fixed
    ? fixed.map(hgCopyTarget)
    : hgZhongPick(pz[2].map(function (t) { return { ch: t[0], parts: t.slice(1) }; }), cfg);
  const tiles = [];
  const targets = chosen.map(function (c) {
    const own = c.parts.map(function (ch) {
      const tile = { ch: ch, used: false, idx: 0 };
      tiles.push(tile);
      return tile;
    });
    return { ch: c.ch, parts: c.parts, tiles: own, done: false };
  });
  hgAddDecoys(tiles, cfg.decoys);
  HG.picked = chosen.map(hgCopyTarget);
  HG.maxSel = 3;
  HG.puzzleText = pz[1];
  HG.puzzleTitle = pz[0];
  HG.mode = 'zh';
  hgDealt(pz, targets, tiles, cfg);
}

function hgByLength(longestFirst) {
  return function (a, b) {
    if (a.length !== b.length) return longestFirst ? b.length - a.length : a.length - b.length;
    return a < b ? -1 : a > b ? 1 : 0;
  };
}

function hgBuildEn(pz, cfg, fixed) {
  let words;
  if (fixed) {
    words = fixed.slice();
  } else if (getDiff('hg') === 'hard') {
    words = hgShuffle(pz[1].slice().sort(hgByLength(true)).slice(0, cfg.n));
  } else {
    words = pz[1].slice().sort(hgByLength(false)).slice(0, cfg.n);
  }
  const tiles = [];
  for (const letter of HG_LETTERS) {
    let most = 0;
    for (const w of words) most = Math.max(most, w.split(letter).length - 1);
    for (let i = 0; i < most; i++) tiles.push({ ch: letter, used: false, idx: 0 });
  }
  const free = Array.from(HG_LETTERS).filter(function (l) {
    return !words.some(function (w) { return w.includes(l); });
  });
  for (let i = 0; i < cfg.decoys && free.length; i++) {
    const letter = free.splice(Math.floor(Math.random() * free.length), 1)[0];
    tiles.push({ ch: letter, used: false, idx: 0 });
  }
  const longest = words.reduce(function (m, w) { return Math.max(m, w.length); }, 0);
  HG.maxSel = clamp(longest, 3, 7);
  HG.picked = words.slice();
  HG.puzzleText = pz[0];
  HG.puzzleTitle = '';
  HG.mode = 'en';
  hgDealt(pz, words.map(function (w) { return { ch: w, tiles: null, done: false }; }), tiles, cfg);
}

function hgLayout() {
  const n = Math.max(1, HG.tiles.length);
  const cols = n <= 8 ? 4 : 5;
  const rows = Math.ceil(n / cols);
  const gap = n <= 8 ? 8 : rows >= 4 ? 5 : 6;
  const size = Math.max(28, Math.min(58, Math.floor((336 - (cols - 1) * gap) / cols),
    Math.floor((186 - (rows - 1) * gap) / rows)));
  const width = cols * size + (cols - 1) * gap;
  const height = rows * size + (rows - 1) * gap;
  HG.grid = {
    cols: cols, rows: rows, size: size, gap: gap,
    bx: Math.floor((360 - width) / 2), by: 108 + Math.floor((186 - height) / 2), n: HG.tiles.length,
  };
}

function hgTilePos(i) {
  const g = HG.grid;
  return { x: g.bx + (i % g.cols) * (g.size + g.gap), y: g.by + Math.floor(i / g.cols) * (g.size + g.gap) };
}

function hgCancelTimers() {
  if (HG.timer) clearTimeout(HG.timer);
  if (HG.hintTimer) clearTimeout(HG.hintTimer);
  if (HG.animRaf) cancelAnimationFrame(HG.animRaf);
  HG.timer = 0;
  HG.hintTimer = 0;
  HG.animRaf = 0;
}

function hgNew(resetLevel) {
  if (resetLevel) HG.level = 1;
  HG.mode = LANG === 'en' ? 'en' : 'zh';
  const list = HG.mode === 'en' ? HG_EN : HG_ZH;
  if (HG.orderMode !== HG.mode || !HG.order.length) {
    HG.orderMode = HG.mode;
    HG.order = hgShuffle(list.map(function (_, i) { return i; }));
  }
  const index = HG.order.shift();
  HG.order.push(index);
  hgCancelTimers();
  if (HG.mode === 'en') hgBuildEn(list[index], hgCfg(), null);
  else hgBuildZh(list[index], hgCfg(), null);
}

function hgRestartSame() {
  if (!HG.cur || !HG.picked) {
    hgNew(false);
    return;
  }
  hgCancelTimers();
  if (HG.mode === 'en') hgBuildEn(HG.cur, hgCfg(), HG.picked.slice());
  else hgBuildZh(HG.cur, hgCfg(), HG.picked.map(hgCopyTarget));
}

function hgAge(t) {
  return t ? performance.now() - t : Infinity;
}

function hgKickAnim() {
  if (!HG.animRaf) HG.animRaf = requestAnimationFrame(hgAnimLoop);
}

function hgAnimLoop() {
  HG.animRaf = 0;
  if (game !== 'hg') return;
  redrawGame();
  if (hgAge(HG.shakeT) < HG_SHAKE_MS || hgAge(HG.flashT) < HG_FLOAT_MS) hgKickAnim();
}

function hgFail() {
  HG.lock = true;
  HG.shakeT = performance.now();
  setMsg(t('hg.bad'));
  hgDraw();
  hgKickAnim();
  gameStep('hg', HG, HG_FAIL_MS, function () {
    HG.lock = false;
    HG.shakeT = 0;
    HG.sel = [];
    HG.hintIds = [];
    redrawGame();
  });
}

function hgSolve(tg) {
  HG.lock = true;
  HG.flashT = performance.now();
  score += 100;
  setBest(score);
  showBest();
  setHud();
  tg.done = true;
  if (tg.tiles) tg.tiles.forEach(function (tile) { tile.used = true; });
  HG.sel = [];
  HG.hintIds = [];
  setMsg(t('hg.done', { c: tg.ch }));
  hgDraw();
  hgKickAnim();
  if (HG.targets.every(function (x) { return x.done; })) {
    gameStep('hg', HG, HG_NEXT_MS, function () {
      const cleared = HG.level;
      HG.level++;
      hgNew(false);
      setHud();
      setMsg(t('hg.win', { n: cleared }));
      redrawGame();
    });
  } else {
    gameStep('hg', HG, HG_SOLVED_MS, function () {
      HG.lock = false;
      HG.flashT = 0;
      redrawGame();
    });
  }
}

function hgSorted(a) {
  return a.slice().sort(function (x, y) { return x.codePointAt(0) - y.codePointAt(0); }).join('');
}

function hgSelChars() {
  return HG.sel.map(function (i) { return HG.tiles[i].ch; });
}

function hgAfterPick() {
  const chars = hgSelChars();
  const open = HG.targets.filter(function (x) { return !x.done; });
  if (HG.mode === 'en') {
    const attempt = chars.join('');
    const word = open.find(function (x) { return x.ch === attempt; });
    if (word) {
      hgSolve(word);
    } else if (open.some(function (x) { return x.ch.startsWith(attempt); })) {
      setMsg(t('hg.typing', { w: attempt }));
      hgDraw();
    } else {
      hgFail();
    }
    return;
  }
  if (chars.length < 2) {
    hgDraw();
    return;
  }
  const key = hgSorted(chars);
  const tg = open.find(function (x) { return x.parts.length === chars.length && hgSorted(x.parts) === key; });
  if (tg) {
    hgSolve(tg);
  } else if (chars.length === 2 && open.some(function (x) {
    if (x.parts.length !== 3) return false;
    const rest = x.parts.slice();
    return chars.every(function (ch) {
      const at = rest.indexOf(ch);
      if (at < 0) return false;
      rest.splice(at, 1);
      return true;
    });
  })) {
    setMsg(t('hg.need'));
    hgDraw();
  } else {
    hgFail();
  }
}

function hgHint() {
  if (HG.lock) return;
  if (HG.hintMax - HG.hintUsed <= 0) {
    setMsg(t('hg.hintNone'));
    return;
  }
  const open = HG.targets.filter(function (x) { return !x.done; });
  if (!open.length) return;
  const tg = open[Math.floor(Math.random() * open.length)];
  if (HG.mode === 'zh') {
    HG.hintIds = tg.tiles.map(function (tile) { return tile.idx; });
  } else {
    const taken = [];
    for (const letter of tg.ch) {
      const tile = HG.tiles.find(function (x) { return x.ch === letter && !taken.includes(x.idx); });
      if (tile) taken.push(tile.idx);
    }
    HG.hintIds = taken;
  }
  HG.hintUsed++;
  setMsg(t('hg.hint'));
  hgDraw();
  const gen = HG.gen;
  if (HG.hintTimer) clearTimeout(HG.hintTimer);
  HG.hintTimer = setTimeout(function () {
    HG.hintTimer = 0;
    if (HG.gen !== gen) return;
    HG.hintIds = [];
    if (game === 'hg') redrawGame();
  }, HG_HINT_MS);
}

function hgClick(e) {
  if (game !== 'hg' || paused) return;
  if (!running) {
    startGame();
    return;
  }
  if (HG.lock) return;
  const p = canvasPoint(e);
  if (p.x >= 274 && p.x <= 354 && p.y >= -2 && p.y <= 30) {
    hgHint();
    return;
  }
  if (p.y >= 296 && p.y <= 354) {
    if (HG.sel.length) {
      HG.sel = [];
      HG.hintIds = [];
      hgDraw();
    }
    return;
  }
  if (!HG.grid || HG.grid.n !== HG.tiles.length) hgLayout();
  const size = HG.grid.size;
  for (let i = 0; i < HG.tiles.length; i++) {
    const at = hgTilePos(i);
    if (HG.tiles[i].used || p.x < at.x || p.x > at.x + size || p.y < at.y || p.y > at.y + size) continue;
    const s = HG.sel.indexOf(i);
    if (s >= 0) {
      HG.sel.splice(s, 1);
      hgDraw();
      return;
    }
    if (HG.sel.length >= HG.maxSel) return;
    HG.sel.push(i);
    HG.hintIds = [];
    hgDraw();
    hgAfterPick();
    return;
  }
}
cv.addEventListener('click', hgClick);

function hgDrawHeader(dark) {
  const left = Math.max(0, HG.hintMax - HG.hintUsed);
  ctx.textBaseline = 'alphabetic';
  ctx.textAlign = 'left';
  ctx.font = 'bold 14.5px ' + HG_FONT;
  let text = t('hg.level', { n: HG.level }) + ' · ' + (HG.mode === 'en' ? t('hg.enlabel') : HG.puzzleTitle);
  while (ctx.measureText(text).width > 206 && text.length > 5) text = text.slice(0, -2) + '…';
  ctx.fillStyle = PAL.ink;
  ctx.fillText(text, 10, 18);

  const solved = HG.targets.filter(function (x) { return x.done; }).length;
  ctx.textAlign = 'right';
  ctx.font = 'bold 13.5px sans-serif';
  ctx.fillStyle = dark ? '#fb923c' : '#ea580c';
  ctx.fillText(solved + '/' + HG.targets.length, 272, 18);

  const r = HG.hintRect;
  roundRectPath(r.x, r.y, r.w, r.h, 11);
  if (left) {
    ctx.fillStyle = dark ? 'rgba(249,115,22,.22)' : 'rgba(249,115,22,.12)';
    ctx.strokeStyle = '#f97316';
  } else {
    ctx.fillStyle = dark ? 'rgba(148,163,184,.16)' : 'rgba(148,163,184,.14)';
    ctx.strokeStyle = dark ? 'rgba(148,163,184,.45)' : 'rgba(148,163,184,.6)';
  }
  ctx.fill();
  ctx.lineWidth = 1.2;
  ctx.stroke();
  ctx.font = 'bold 13px "Microsoft YaHei", sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillStyle = left ? (dark ? '#fdba74' : '#ea580c') : '#94a3b8';
  ctx.fillText(t('hg.hintbtn', { n: left }), 314, 13.5);
  ctx.textBaseline = 'alphabetic';
}

function hgTargetColour(tg, dark) {
  return (tg.done ? HG_GREEN : HG_ORANGE)[dark ? 1 : 0];
}

function hgDrawZhArticle(dark) {
  ctx.font = 'bold 17px ' + HG_FONT;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'alphabetic';
  let x = 14;
  let y = 43;
  for (const ch of HG.puzzleText) {
    const w = ctx.measureText(ch).width;
    if (x + w > 346.5 && x > 14) {
      x = 14;
      y += 20;
    }
    const tg = HG.targets.find(function (z) { return z.ch === ch; });
    ctx.fillStyle = tg ? hgTargetColour(tg, dark) : PAL.ink;
    ctx.fillText(ch, x, y);
    x += w;
  }
}

function hgDrawEnArticle(dark) {
  ctx.font = 'bold 16px sans-serif';
  ctx.textAlign = 'left';
  ctx.textBaseline = 'alphabetic';
  let x = 14;
  let y = 43;
  for (const token of HG.puzzleText.match(/[A-Za-z]+|[^A-Za-z]+/g) || []) {
    const w = ctx.measureText(token).width;
    if (x + w > 346 && x > 14) {
      x = 14;
      y += 20;
      if (!token.trim()) continue;
    }
    const up = token.toUpperCase();
    const tg = /^[A-Za-z]/.test(token) ? HG.targets.find(function (z) { return z.ch === up; }) : null;
    ctx.fillStyle = tg ? hgTargetColour(tg, dark) : PAL.ink;
    ctx.fillText(token, x, y);
    x += w;
  }
}

function hgShake(now, amp) {
  const age = HG.shakeT ? now - HG.shakeT : Infinity;
  if (age >= HG_SHAKE_MS) return 0;
  const p = age / HG_SHAKE_MS;
  return Math.sin(p * 8 * Math.PI) * amp * (1 - p);
}

function hgDrawTiles(dark, now) {
  const g = HG.grid;
  const shift = hgShake(now, 5);
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  HG.tiles.forEach(function (tile, i) {
    const at = hgTilePos(i);
    const selected = HG.sel.includes(i);
    const x = at.x + (selected ? shift : 0);
    roundRectPath(x, at.y, g.size, g.size, 10);
    if (tile.used) {
      ctx.fillStyle = dark ? 'rgba(148,163,184,.08)' : 'rgba(148,163,184,.12)';
      ctx.fill();
      return;
    }
    if (HG.hintIds.includes(i)) {
      ctx.fillStyle = dark ? 'rgba(250,204,21,.22)' : 'rgba(253,224,71,.5)';
      ctx.strokeStyle = '#f59e0b';
      ctx.lineWidth = 2.6;
    } else if (selected) {
      ctx.fillStyle = dark ? 'rgba(249,115,22,.26)' : 'rgba(249,115,22,.14)';
      ctx.strokeStyle = '#f97316';
      ctx.lineWidth = 2.2;
    } else {
      ctx.fillStyle = dark ? '#1f2937' : '#fffdf8';
      ctx.strokeStyle = dark ? 'rgba(148,163,184,.5)' : '#e2d6c0';
      ctx.lineWidth = 1.2;
    }
    ctx.fill();
    ctx.stroke();
    const letter = /^[A-Za-z]$/.test(tile.ch);
    ctx.font = 'bold ' + Math.floor(g.size * (letter ? 0.48 : 0.5)) + 'px ' + HG_FONT;
    ctx.fillStyle = PAL.ink;
    ctx.fillText(tile.ch, x + g.size / 2, at.y + g.size / 2 + 1);
  });
  ctx.textBaseline = 'alphabetic';
}

function hgDrawTray(dark, now) {
  const r = HG.trayRect;
  roundRectPath(r.x, r.y, r.w, r.h, 13);
  ctx.fillStyle = dark ? 'rgba(255,255,255,.045)' : 'rgba(148,163,184,.10)';
  ctx.fill();
  ctx.lineWidth = 1;
  ctx.strokeStyle = dark ? 'rgba(148,163,184,.22)' : 'rgba(148,163,184,.28)';
  ctx.stroke();
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  if (!HG.sel.length) {
    ctx.font = '14px "Microsoft YaHei", sans-serif';
    ctx.fillStyle = dark ? '#94a3b8' : '#7c8799';
    ctx.fillText(t(HG.mode === 'en' ? 'hg.emptyEn' : 'hg.empty'), 180, 326);
    ctx.textBaseline = 'alphabetic';
    return;
  }
  const en = HG.mode === 'en';
  const w = en ? 30 : 42;
  const h = en ? 36 : 42;
  const gap = en ? 4 : 8;
  const chars = hgSelChars();
  const row = chars.length * w + (chars.length - 1) * gap;
  const x0 = r.x + (r.w - row) / 2 + hgShake(now, 6);
  ctx.font = 'bold ' + (en ? 18 : 23) + 'px "Microsoft YaHei", sans-serif';
  chars.forEach(function (ch, i) {
    const x = x0 + i * (w + gap);
    roundRectPath(x, 325 - h / 2, w, h, en ? 8 : 10);
    if (en) ctx.fillStyle = dark ? 'rgba(249,115,22,.22)' : 'rgba(249,115,22,.12)';
    else ctx.fillStyle = dark ? '#1f2937' : '#fffdf8';
    ctx.fill();
    ctx.lineWidth = 1.6;
    ctx.strokeStyle = '#f97316';
    ctx.stroke();
    ctx.fillStyle = PAL.ink;
    ctx.fillText(ch, x + w / 2, 326);
  });
  ctx.beginPath();
  ctx.arc(318, 314, 10, 0, Math.PI * 2);
  ctx.fillStyle = dark ? 'rgba(148,163,184,.2)' : 'rgba(100,116,139,.16)';
  ctx.fill();
  ctx.beginPath();
  ctx.moveTo(314.5, 310.5);
  ctx.lineTo(321.5, 317.5);
  ctx.moveTo(321.5, 310.5);
  ctx.lineTo(314.5, 317.5);
  ctx.strokeStyle = dark ? 'rgba(226,232,240,.6)' : 'rgba(71,85,105,.65)';
  ctx.lineWidth = 1.4;
  ctx.stroke();
  ctx.textBaseline = 'alphabetic';
}

function hgDrawFloat(now) {
  const age = HG.flashT ? now - HG.flashT : Infinity;
  if (age >= HG_FLOAT_MS) return;
  const p = age / HG_FLOAT_MS;
  ctx.globalAlpha = 1 - p;
  ctx.font = 'bold 19px sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'alphabetic';
  ctx.fillStyle = '#f97316';
  ctx.fillText('+100', 180, 104 - 10 * p);
  ctx.globalAlpha = 1;
}

function hgDraw() {
  if (game !== 'hg') return;
  const dark = themeIsDark();
  const now = performance.now();
  clearBoard();
  if (!HG.grid || HG.grid.n !== HG.tiles.length) hgLayout();
  hgDrawHeader(dark);
  if (HG.mode === 'en') hgDrawEnArticle(dark);
  else hgDrawZhArticle(dark);
  hgDrawTiles(dark, now);
  hgDrawTray(dark, now);
  hgDrawFloat(now);
  ctx.textAlign = 'left';
}

GAMES.hg = {
  ready() {
    hgNew(true);
    hgDraw();
  },
  start() {
    HG.lock = false;
    HG.shakeT = 0;
    HG.flashT = 0;
    HG.sel = [];
    HG.hintIds = [];
    hgDraw();
  },
  restart() {
    hgRestartSame();
    hgDraw();
    setMsg(t('p.hg'));
  },
  draw: hgDraw,
  // A new puzzle in the new language at the same level; while paused it is drawn under the
  // pause card, and the paused text stays.
  lang() {
    hgNew(false);
    redrawGame();
    setMsg(t('p.hg'));
  },
};
