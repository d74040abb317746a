// Start-up, after every declaration and listener above: the host settings, the bridge-only
// block, the hidden event, the first board, then the ready marker.

loadHostSettings();
wireBridge();
listenHidden();
applyTheme();
applyLang(LANG);
try {
  applyOpacity();
  updateDockVisibility();
} catch (e) {
  // the page works without the dimming and the dock marks
}
firstRunTip();
window.__zuvoReady = true;

// Once per profile: the panic-key tip, then after 4 s the ready tip unless a run goes on.
// Without a usable storage there is no tip at all.
function firstRunTip() {
  try {
    if (localStorage.getItem('zuvo_first_tip') !== null) return;
    localStorage.setItem('zuvo_first_tip', '1');
  } catch (e) {
    return;
  }
  setMsg(t('tip.first').split('Alt+T').join(PANIC_KEY));
  setTimeout(function () {
    if (!running) setMsg(t('tip.ready'));
  }, 4000);
}
