// Input routing: keys in a fixed order, touches on the canvas, pause on blur and on the host's
// hidden event, and hiding the window when the mouse leaves it.

let touchStart = null;
let mouseHideTimer = 0;

function zuvoHide() {
  if (typeof window.__zuvoHide === 'function') window.__zuvoHide();
}

function pauseIfRunning() {
  if (running && !paused) pauseGame();
}

// The first matching step decides.
function onKeyDown(e) {
  const key = e.key;
  if (e.altKey && (key === 't' || key === 'T')) {
    e.preventDefault();
    zuvoHide();
    return;
  }
  if (openOverlay) {
    if (key === 'Escape') {
      e.preventDefault();
      hideOverlay();
    }
    return;
  }
  if (key === 'Escape') {
    e.preventDefault();
    zuvoHide(); // the run pauses on the host's hidden event or the blur
    return;
  }
  if (key === 'r' || key === 'R') {
    e.preventDefault();
    restartCurrent();
    return;
  }
  const entry = gameEntry();
  if (entry && entry.keyAll) {
    entry.keyAll(e);
    return;
  }
  if (e.code === 'Space') {
    e.preventDefault();
    if (!running) startGame();
    else if (paused) resumeGame();
    else pauseGame();
    return;
  }
  if (!running || paused) return;
  gameKey(key.toLowerCase(), e);
}
document.addEventListener('keydown', onKeyDown);
document.addEventListener('keyup', function (e) {
  gameHook('keyUp', e);
});

// A second finger makes the gesture no swipe: its start point is dropped.
cv.addEventListener('touchstart', function (e) {
  const p = e.touches[0];
  if (e.touches.length > 1) touchStart = null;
  else if (p) touchStart = { x: p.clientX, y: p.clientY };
}, { passive: true });
// A swipe goes to the games that take one, never while paused: the first changed touch, and
// only when it was the one finger on the screen.
cv.addEventListener('touchend', function (e) {
  const entry = gameEntry();
  const p = e.changedTouches[0];
  if (!touchStart || !entry || !entry.swipe || paused || !p) return;
  const from = touchStart;
  touchStart = null;
  if (e.touches.length > 0 || e.changedTouches.length > 1) return;
  entry.swipe(p.clientX - from.x, p.clientY - from.y);
}, { passive: true });

window.addEventListener('blur', function () {
  winFocused = false;
  gameHook('release');
  pauseIfRunning();
  applyOpacity();
});
window.addEventListener('focus', function () {
  winFocused = true;
  applyOpacity();
});

// On the root element: WebKitGTK reports the pointer leaving the window only there, never
// to the document itself.
const pageRoot = document.documentElement;
pageRoot.addEventListener('mouseleave', function () {
  if (!MOUSE_HIDE) return;
  clearTimeout(mouseHideTimer);
  mouseHideTimer = setTimeout(function () {
    mouseHideTimer = 0;
    if (!MOUSE_HIDE) return;
    pauseIfRunning();
    if (typeof window.__zuvoHide === 'function') window.__zuvoHide();
    else quiet(hostInvoke('hide_window'));
  }, MOUSE_DELAY);
});
pageRoot.addEventListener('mouseenter', function () {
  clearTimeout(mouseHideTimer);
  mouseHideTimer = 0;
});

function listenHidden() {
  hostListen('zuvo-hidden', function () {
    gameHook('release');
    pauseIfRunning();
  });
}
