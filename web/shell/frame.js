// Frame: element handles, the run-state variables, the game list, the shared canvas with its
// palettes, theme and opacity. Everything of the page lives in this one script scope.

const cv = document.getElementById('cv');
const ctx = cv.getContext('2d');
const scoreEl = document.getElementById('score');
const bestEl = document.getElementById('best');
const msgEl = document.getElementById('msg');
const stateEl = document.getElementById('stateLabel');
const mainBtn = document.getElementById('mainBtn');
const resetBtn = document.getElementById('resetBtn');
const keysHint = document.getElementById('keysHint');

// The one list of games: the dock's tabs, in mark-up order.
const GAME_IDS = Array.from(document.querySelectorAll('#tabs .tab[data-game]'), function (tab) {
  return tab.dataset.game;
});

// Local storage may be missing or throw (private modes, a full quota): reads then give null
// and writes are dropped, so a preference holds until the page closes.
function storeGet(key) {
  try {
    return localStorage.getItem(key);
  } catch (e) {
    return null;
  }
}
function storeSet(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch (e) {
    // kept in memory only
  }
}

function clamp(v, lo, hi) {
  return Math.min(hi, Math.max(lo, v));
}

let game = (function () {
  const stored = storeGet('nubrik_last_game');
  return stored && GAME_IDS.includes(stored) ? stored : 'snake';
})();
let running = false;
let paused = false;
let raf = 0;
let lastT = 0;
let score = 0;
let runState = 'ready';
let PANIC_KEY = 'Alt+T';

const PAL_LIGHT = Object.freeze({
  bg: '#fdfaf3', grid: '#f0e7d7', ink: '#3d3a34', cell: '#d9e2c9', open: '#efe6d4', empty: '#cdc1b4',
});
const PAL_DARK = Object.freeze({
  bg: '#111827', grid: '#1f2937', ink: '#e5e7eb', cell: '#334155', open: '#1f2937', empty: '#374151',
});
let PAL = Object.assign({}, PAL_LIGHT);
let THEME = storeGet('nubrik_theme') || 'auto';
let OPACITY = readOpacity(storeGet('nubrik_opacity'));
let winFocused = true;

// A text that is no number, or zero, means fully opaque.
function readOpacity(text) {
  const v = parseFloat(text === null ? '1' : text);
  return clamp(v ? v : 1, 0.55, 1);
}

function applyOpacity() {
  try {
    document.body.style.opacity = (winFocused ? OPACITY : OPACITY * 0.72).toFixed(2);
  } catch (e) {
    // the page stays as it is
  }
}

// Any theme text other than light or dark follows the system.
function followsSystem() {
  return THEME !== 'light' && THEME !== 'dark';
}

function currentDark() {
  if (!followsSystem()) return THEME === 'dark';
  try {
    return window.matchMedia('(prefers-color-scheme: dark)').matches;
  } catch (e) {
    return false;
  }
}

function applyTheme() {
  const dark = currentDark();
  document.documentElement.setAttribute('data-theme', dark ? 'dark' : 'light');
  PAL = Object.assign({}, dark ? PAL_DARK : PAL_LIGHT);
  try {
    redrawGame();
  } catch (e) {
    // the board is drawn again at the next transition
  }
}

try {
  window.matchMedia('(prefers-color-scheme: dark)').addEventListener('change', function () {
    if (followsSystem()) applyTheme();
  });
} catch (e) {
  // without the query the page follows the system only at its next applyTheme
}

// The arrows and W A S D, lower-cased as the key routing hands them on, by the way they point.
const ARROW_KEYS = Object.freeze(Object.assign(Object.create(null), {
  arrowup: 'up', w: 'up', arrowdown: 'down', s: 'down',
  arrowleft: 'left', a: 'left', arrowright: 'right', d: 'right',
}));

// The theme the page shows now (the attribute that applyTheme set).
function themeIsDark() {
  return document.documentElement.getAttribute('data-theme') === 'dark';
}

// A board draw starts from this: the shared context opaque with solid lines, and the board's
// background over the whole canvas.
function clearBoard() {
  ctx.globalAlpha = 1;
  ctx.setLineDash([]);
  ctx.fillStyle = PAL.bg;
  ctx.fillRect(0, 0, 360, 360);
}

// A new path holding one rounded rectangle, for fill() or stroke().
function roundRectPath(x, y, w, h, r) {
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, r);
}

// A pointer position in drawing units of the 360 × 360 buffer, whatever size the canvas is shown at.
function canvasPoint(e) {
  const box = cv.getBoundingClientRect();
  return { x: (e.clientX - box.left) * 360 / box.width, y: (e.clientY - box.top) * 360 / box.height };
}

// Shuffles a list in place (Fisher–Yates from the last position down) and returns it; box
// pushing, character merge and sudoku draw their orders with it.
function hgShuffle(list) {
  for (let i = list.length - 1; i > 0; i--) {
    const j = Math.floor(Math.random() * (i + 1));
    const v = list[i];
    list[i] = list[j];
    list[j] = v;
  }
  return list;
}
