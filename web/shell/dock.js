// Dock, pins, the all-games dialog, and the one mechanism of the three modal dialogs
// (all games, settings, help): at most one open, opening pauses a run, closing never resumes.

const tabsEl = document.getElementById('tabs');
const moreBtn = document.getElementById('moreBtn');
const allGamesGrid = document.getElementById('allGamesGrid');
const DEFAULT_PINS = ['snake', 'g2048', 'mine', 'brick', 'gomoku', 'hg'];
const MAX_PINS = 7;
const MIN_PINS = 3;

// The registry: the dock's game tabs, in mark-up order.
const GAME_DEFS = GAME_IDS.map(function (id) {
  return { id: id, tab: tabsEl.querySelector('.tab[data-game="' + id + '"]') };
});

function knownGame(id) {
  return GAME_DEFS.some(function (d) {
    return d.id === id;
  });
}

// One all-games item per registry entry, with a copy of the dock tab's icon.
GAME_DEFS.forEach(function (d) {
  const item = document.createElement('div');
  item.className = 'gameItem';
  item.dataset.pick = d.id;
  const icon = document.createElement('span');
  icon.className = 'giIcon';
  icon.appendChild(d.tab.querySelector('svg').cloneNode(true));
  const name = document.createElement('span');
  name.className = 'giName';
  name.dataset.t = 'game.' + d.id;
  const pin = document.createElement('span');
  pin.className = 'pin';
  pin.dataset.pin = d.id;
  pin.title = '置顶';
  pin.textContent = '☆';
  item.append(icon, name, pin);
  allGamesGrid.appendChild(item);
});

// Stored pins keep their order; unknown ids and repeats are dropped, no limit applies here.
let PINS = (function () {
  let stored;
  try {
    stored = JSON.parse(storeGet('nubrik_pins') || '[]');
  } catch (e) {
    stored = [];
  }
  const pins = [];
  if (Array.isArray(stored)) {
    stored.forEach(function (id) {
      if (knownGame(id) && !pins.includes(id)) pins.push(id);
    });
  }
  return pins.length ? pins : DEFAULT_PINS.slice();
})();

let openOverlay = null;

function savePins() {
  storeSet('nubrik_pins', JSON.stringify(PINS));
}

function updateDockVisibility() {
  GAME_DEFS.forEach(function (d) {
    d.tab.style.display = PINS.includes(d.id) ? '' : 'none';
    d.tab.classList.toggle('active', d.id === game);
  });
  moreBtn.classList.toggle('active', !PINS.includes(game));
  allGamesGrid.querySelectorAll('.gameItem').forEach(function (item) {
    const id = item.dataset.pick;
    item.classList.toggle('active', id === game);
    const pin = item.querySelector('.pin');
    const pinned = PINS.includes(id);
    pin.classList.toggle('on', pinned);
    pin.textContent = pinned ? '★' : '☆';
  });
}

function togglePin(id) {
  if (!knownGame(id)) return;
  if (PINS.includes(id)) {
    if (PINS.length <= MIN_PINS) return;
    PINS = PINS.filter(function (p) {
      return p !== id;
    });
  } else {
    PINS.push(id);
    if (PINS.length > MAX_PINS) PINS.shift();
  }
  savePins();
  updateDockVisibility();
}

function switchGame(id) {
  if (!knownGame(id)) return;
  game = id;
  storeSet('nubrik_last_game', id);
  updateDockVisibility();
  refreshForGame();
}

// Rule texts are the dictionary's own mark-up; each line feed is a line break.
function renderHelp() {
  document.getElementById('helpTitle').textContent = t('game.' + game);
  document.getElementById('helpBody').innerHTML = t('rule.' + game).split('\n').join('<br>');
}

function showOverlay(id) {
  if (id === 'allGamesMask') updateDockVisibility();
  else if (id === 'settingsMask') syncSettingsUI();
  else if (id === 'helpMask') renderHelp();
  if (running && !paused) pauseGame();
  if (openOverlay && openOverlay !== id) document.getElementById(openOverlay).classList.remove('show');
  openOverlay = id;
  document.getElementById(id).classList.add('show');
}

function hideOverlay() {
  if (!openOverlay) return;
  document.getElementById(openOverlay).classList.remove('show');
  openOverlay = null;
}

tabsEl.addEventListener('click', function (e) {
  if (moreBtn.contains(e.target)) {
    showOverlay('allGamesMask');
    return;
  }
  const tab = e.target.closest('.tab[data-game]');
  if (tab && tabsEl.contains(tab)) switchGame(tab.dataset.game);
});

allGamesGrid.addEventListener('click', function (e) {
  const pin = e.target.closest('[data-pin]');
  if (pin) {
    togglePin(pin.dataset.pin);
    return;
  }
  const item = e.target.closest('[data-pick]');
  if (item) {
    switchGame(item.dataset.pick);
    hideOverlay();
  }
});

document.querySelectorAll('.modalMask').forEach(function (mask) {
  mask.addEventListener('click', function (e) {
    if (e.target === mask || e.target.closest('[data-close]')) hideOverlay();
  });
});

document.getElementById('gearBtn').addEventListener('click', function () {
  showOverlay('settingsMask');
});
document.getElementById('helpBtn').addEventListener('click', function () {
  showOverlay('helpMask');
});
