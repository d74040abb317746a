// The language switch: relabels the page in a fixed order and brings the current game's texts
// into the new language, afresh in ready or over, in place while a run goes on.

const langBtn = document.getElementById('langBtn');

function relabel(el, key) {
  if (el) el.textContent = t(key);
}

function applyLang(lang) {
  LANG = lang === 'en' ? 'en' : 'zh';
  storeSet('nubrik_lang', LANG);
  document.documentElement.lang = LANG === 'en' ? 'en' : 'zh-CN';
  document.title = 'Nubrik';
  relabel(document.getElementById('scoreLabel'), 'ui.score');
  relabel(document.getElementById('bestLabel'), 'ui.best');
  relabel(langBtn, 'lang.btn');
  relabel(resetBtn, 'btn.restart');
  quiet(hostInvoke('set_window_title', { title: 'Nubrik' }));
  document.querySelectorAll('.tab[data-t]').forEach(function (el) {
    el.title = t(el.dataset.t);
  });
  moreBtn.title = t('more.btn');
  document.querySelectorAll('[data-t]:not(.tab)').forEach(function (el) {
    el.textContent = t(el.dataset.t);
  });
  if (runState === 'ready' || runState === 'over') {
    refreshForGame();
  } else {
    setRunState(runState);
    keysHint.innerHTML = hintHTML(game);
    applyTheme();
    if (paused) setPausedMsg();
    else setMsg(t('p.' + game));
    gameHook('lang');
  }
  if (openOverlay === 'helpMask') renderHelp();
  else if (openOverlay === 'settingsMask') syncSettingsUI();
  try {
    updateDockVisibility();
  } catch (e) {
    // the dock keeps its marks until the next change
  }
}

langBtn.addEventListener('click', function () {
  applyLang(LANG === 'zh' ? 'en' : 'zh');
});
