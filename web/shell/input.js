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
  // flappy takes Space, W and ArrowUp as its flap in every run state (its own file).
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

cv.addEventListener('touchstart', function (e) {
  const p = e.touches[0];
  if (p) touchStart = { x: p.clientX, y: p.clientY };
}, { passive: true });
// The 2048 swipe: its file adds the move at the end of this listener.
cv.addEventListener('touchend', function (e) {
  const p = e.changedTouches[0];
  if (!touchStart || game !== 'g2048' || paused || !p) return;
  touchStart = null;
}, { passive: true });

window.addEventListener('blur', function () {
  winFocused = false;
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
  hostListen('zuvo-hidden', pauseIfRunning);
}
