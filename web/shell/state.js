// Run states and their six transitions, the HUD and message line, the keys hint, the pause
// card, difficulty per game and best scores per game and difficulty. What each game does in
// a transition is its entry in the table of games (games.js).

const diffRow = document.getElementById('diffRow');
const STATE_LABEL = { ready: 'state.ready', running: 'state.playing', paused: 'state.paused', over: 'state.over' };
const MAIN_LABEL = { ready: 'btn.start', running: 'btn.pause', paused: 'btn.resume', over: 'btn.again' };

// The frame function of the current run (frame-loop games only); resumeGame restarts it.
let loopRef = null;

function isPlainObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

let DIFF = (function () {
  try {
    const v = JSON.parse(storeGet('nubrik_diff') || '{}');
    return isPlainObject(v) ? v : {};
  } catch (e) {
    return {};
  }
})();

function getDiff(g) {
  const v = DIFF[g === undefined ? game : g];
  return v === 'easy' || v === 'hard' ? v : 'normal';
}
function setDiff(g, v) {
  DIFF[g] = v;
  storeSet('nubrik_diff', JSON.stringify(DIFF));
}

function bestKey() {
  return 'zuvo_best_' + game + '_' + getDiff(game);
}
// The best of the current game and difficulty, read from storage once per key: the HUD is
// refreshed every frame by the real-time games. forgetBest makes the next read go to storage.
let bestMemo = { key: null, value: 0 };
function forgetBest() {
  bestMemo = { key: null, value: 0 };
}
// A stored text that is no finite number counts as no best, so a new score can replace it.
function best() {
  const key = bestKey();
  if (bestMemo.key === key) return bestMemo.value;
  const text = storeGet(key);
  const v = text === null ? 0 : Number(text);
  bestMemo = { key: key, value: Number.isFinite(v) ? v : 0 };
  return bestMemo.value;
}
function setBest(v) {
  forgetBest();
  if (v > best()) {
    storeSet(bestKey(), String(v));
    forgetBest();
  }
}
function setText(el, text) {
  const s = String(text);
  if (el.textContent !== s) el.textContent = s;
}
function showBest() {
  setText(bestEl, best());
}

// While a run is paused the line keeps the paused text: a game's timer or animation that
// writes its own text then leaves the line alone.
function setMsg(text) {
  if (running && paused) return;
  msgEl.textContent = text;
}
function setPausedMsg() {
  msgEl.textContent = t('msg.paused');
}

function setHud() {
  const prev = scoreEl.textContent;
  setText(scoreEl, score);
  showBest();
  const e = gameEntry();
  if (e && e.bump && scoreEl.textContent !== prev) {
    scoreEl.classList.remove('bump');
    void scoreEl.offsetWidth; // restyle, so the animation plays again
    scoreEl.classList.add('bump');
  }
}

function escapeHTML(text) {
  return String(text).replace(/[&<>"]/g, function (c) {
    return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c];
  });
}
// The dictionary spells the panic key "Alt+T"; the current key goes in as text.
function withPanicKey(markup) {
  return markup.split('Alt+T').join(escapeHTML(PANIC_KEY));
}
function hintHTML(g) {
  const e = gameEntry(g);
  const common = t((e && e.hintCommon) || 'hint.common');
  return withPanicKey(t('hint.' + g)) + '<br><span class="hint-common">' + withPanicKey(common) + '</span>';
}
function refreshPanicTexts() {
  try {
    keysHint.innerHTML = hintHTML(game);
  } catch (e) {
    // the hint keeps its old key until the next game switch
  }
}

function setRunState(s) {
  runState = s;
  stateEl.textContent = t(STATE_LABEL[s]);
  mainBtn.textContent = t(MAIN_LABEL[s]);
}

function cancelFrame() {
  if (raf) cancelAnimationFrame(raf);
  raf = 0;
}

// Starts a frame-loop game's loop; paused time before now is not counted.
function startLoop(frame) {
  loopRef = frame;
  lastT = performance.now();
  raf = requestAnimationFrame(frame);
}

function syncDiffUI() {
  const show = runState === 'ready';
  diffRow.style.display = show ? 'flex' : 'none';
  msgEl.style.display = show ? 'none' : 'block';
  const current = getDiff();
  diffRow.querySelectorAll('[data-diff]').forEach(function (b) {
    b.textContent = t('diff.' + b.dataset.diff);
    b.className = b.dataset.diff === current ? 'diffBtn on' : 'diffBtn';
  });
}

function refreshForGame() {
  forgetBest();
  score = 0;
  running = false;
  paused = false;
  loopRef = null;
  cancelFrame();
  showBest();
  scoreEl.textContent = '0';
  setHud();
  setRunState('ready');
  gameReady();
  keysHint.innerHTML = hintHTML(game);
  syncDiffUI();
}

// A game without its own file yet cannot run: it stays in ready.
function startGame() {
  if (!gamePlayable(game)) return;
  score = 0;
  scoreEl.textContent = '0';
  running = true;
  paused = false;
  setRunState('running');
  cancelFrame();
  loopRef = null;
  gameStart();
  syncDiffUI();
  setHud();
}

function restartCurrent() {
  if (!gamePlayable(game)) return;
  cancelFrame();
  running = true;
  paused = false;
  setRunState('running');
  loopRef = null;
  gameRestart();
  syncDiffUI();
  setHud();
}

function pauseGame() {
  if (!running || paused) return;
  paused = true;
  cancelFrame();
  gameHook('pause');
  setRunState('paused');
  setPausedMsg();
  drawPauseOverlay();
}

function resumeGame() {
  if (!running || !paused) return;
  paused = false;
  setRunState('running');
  lastT = performance.now();
  try {
    redrawGame();
  } catch (e) {
    // the run goes on; the next frame or move draws again
  }
  if (loopRef) {
    cancelFrame();
    raf = requestAnimationFrame(loopRef);
  }
  setMsg(t('msg.resume'));
}

function gameOver(msg) {
  running = false;
  paused = false;
  cancelFrame();
  setBest(score);
  showBest();
  setRunState('over');
  setMsg(msg);
  syncDiffUI();
}

function drawPauseOverlay() {
  const dark = themeIsDark();
  ctx.save();
  ctx.fillStyle = dark ? 'rgba(15,23,42,.62)' : 'rgba(248,250,252,.70)';
  roundRectPath(0, 0, 360, 360, 10);
  ctx.fill();
  roundRectPath(46, 116, 268, 128, 20);
  ctx.fillStyle = dark ? '#0f172a' : '#ffffff';
  ctx.fill();
  ctx.lineWidth = 1.5;
  ctx.strokeStyle = dark ? 'rgba(148,163,184,.35)' : 'rgba(15,23,42,.10)';
  ctx.stroke();
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.font = 'bold 30px "Microsoft YaHei", "PingFang SC", sans-serif';
  ctx.fillStyle = dark ? '#f1f5f9' : '#1f2937';
  ctx.fillText(t('state.paused'), 180, 164);
  ctx.font = 'bold 14.5px "Microsoft YaHei", sans-serif';
  ctx.fillStyle = dark ? '#fb923c' : '#ea580c';
  ctx.fillText(t('pause.tip'), 180, 206);
  ctx.restore();
  ctx.textAlign = 'left';
  ctx.textBaseline = 'alphabetic';
}

diffRow.addEventListener('click', function (e) {
  const b = e.target.closest('[data-diff]');
  if (!b || !diffRow.contains(b)) return;
  setDiff(game, b.dataset.diff);
  refreshForGame();
});

mainBtn.addEventListener('click', function () {
  if (runState === 'over') refreshForGame();
  else if (!running) startGame();
  else if (paused) resumeGame();
  else pauseGame();
});
resetBtn.addEventListener('click', function () {
  restartCurrent();
});
