// The host bridge and what sits on it: host commands, the settings dialog with the page's own
// preferences, the host settings read at start, window hiding and the update dialog. Every
// call is guarded, so the page also runs in a plain browser.

function noop() {}

function hostBridge() {
  try {
    const h = window.__NUBRIK__;
    return h && typeof h.invoke === 'function' ? h : null;
  } catch (e) {
    return null;
  }
}

// The command's promise, or nothing without a bridge. Never throws: a call that throws while
// being made comes back as a rejection, so no caller takes it for success.
function hostInvoke(cmd, args) {
  const h = hostBridge();
  if (!h) return undefined;
  try {
    return Promise.resolve(h.invoke(cmd, args));
  } catch (e) {
    return Promise.reject(e);
  }
}

// For calls whose outcome the page does not use.
function quiet(call) {
  if (call) call.catch(noop);
}

function hostListen(name, handler) {
  try {
    const h = window.__NUBRIK__;
    if (h && h.event && typeof h.event.listen === 'function') {
      Promise.resolve(h.event.listen(name, handler)).catch(noop);
    }
  } catch (e) {
    // the page runs on without the event
  }
}

function errorText(err) {
  if (err instanceof Error) return err.message;
  return err === undefined || err === null ? '' : String(err);
}

const SETTINGS = { alwaysOnTop: false, startMinimized: false };
let MOUSE_HIDE = storeGet('nubrik_mouse_hide') === '1';
let MOUSE_DELAY = readMouseDelay(storeGet('nubrik_mouse_delay'));

// Milliseconds from the leading run of digits only, so a sign or blank in front gives none;
// none, or zero, means the default.
function readMouseDelay(text) {
  const digits = /^[0-9]*/.exec(text === null ? '600' : String(text))[0];
  const v = digits ? Number(digits) : 0;
  return clamp(v ? v : 600, 200, 3000);
}

const setPanic = document.getElementById('setPanic');
const setPanicNote = document.getElementById('setPanicNote');
const setTop = document.getElementById('setTop');
const setMin = document.getElementById('setMin');
const setMouseHide = document.getElementById('setMouseHide');
const setMouseDelay = document.getElementById('setMouseDelay');
const setOpacity = document.getElementById('setOpacity');
const setOpacityVal = document.getElementById('setOpacityVal');
const setTheme = document.getElementById('setTheme');

// Panic-key changes are not serialised. While any is pending the selector shows the latest
// choice; once none is, it shows the key in force, whatever order the replies came in.
let panicPending = 0;

function syncSettingsUI() {
  if (panicPending === 0) setPanic.value = PANIC_KEY;
  setTop.checked = SETTINGS.alwaysOnTop;
  setMin.checked = SETTINGS.startMinimized;
  setMouseHide.checked = MOUSE_HIDE;
  setMouseDelay.value = String(MOUSE_DELAY);
  setMouseDelay.disabled = !MOUSE_HIDE;
  setMouseDelay.style.opacity = MOUSE_HIDE ? '1' : '0.5';
  Array.from(setMouseDelay.options).forEach(function (o) {
    o.textContent = (Number(o.value) / 1000).toFixed(1) + ' ' + t('set.secUnit');
  });
  setOpacity.value = String(Math.round(OPACITY * 100));
  setOpacityVal.textContent = Math.round(OPACITY * 100) + '%';
  setTheme.value = THEME;
  setPanicNote.textContent = t('set.panicNote');
}


function panicSettled(note) {
  setPanicNote.textContent = note;
  if (panicPending === 0) setPanic.value = PANIC_KEY;
}

setPanic.addEventListener('change', function () {
  const chosen = setPanic.value;
  const call = hostInvoke('set_panic_key', { key: chosen });
  const accept = function () {
    PANIC_KEY = chosen;
    refreshPanicTexts();
    panicSettled(t('set.panicOk') + ' ' + chosen);
  };
  if (!call) {
    accept();
    return;
  }
  panicPending++;
  call.then(function () {
    panicPending--;
    accept();
  }, function (err) {
    panicPending--;
    panicSettled(t('set.panicFail') + ' ' + errorText(err));
  });
});

setTop.addEventListener('change', function () {
  SETTINGS.alwaysOnTop = setTop.checked;
  quiet(hostInvoke('set_always_on_top', { enabled: setTop.checked }));
});
setMin.addEventListener('change', function () {
  SETTINGS.startMinimized = setMin.checked;
  quiet(hostInvoke('set_start_minimized', { enabled: setMin.checked }));
});
setMouseHide.addEventListener('change', function () {
  MOUSE_HIDE = setMouseHide.checked;
  storeSet('nubrik_mouse_hide', MOUSE_HIDE ? '1' : '0');
  syncSettingsUI();
});
setMouseDelay.addEventListener('change', function () {
  MOUSE_DELAY = readMouseDelay(setMouseDelay.value);
  storeSet('nubrik_mouse_delay', String(MOUSE_DELAY));
});
setOpacity.addEventListener('input', function () {
  OPACITY = clamp((parseInt(setOpacity.value, 10) || 100) / 100, 0.55, 1);
  setOpacityVal.textContent = Math.round(OPACITY * 100) + '%';
  storeSet('nubrik_opacity', String(OPACITY));
  applyOpacity();
});
setTheme.addEventListener('change', function () {
  const v = setTheme.value;
  THEME = v === 'light' || v === 'dark' ? v : 'auto';
  storeSet('nubrik_theme', THEME);
  applyTheme();
});

function loadHostSettings() {
  const call = hostInvoke('get_settings');
  if (!call) return;
  call.then(function (s) {
    if (!s || typeof s !== 'object') return;
    if (typeof s.panic_key === 'string' && s.panic_key && s.panic_key !== PANIC_KEY) {
      PANIC_KEY = s.panic_key;
      refreshPanicTexts();
    }
    SETTINGS.alwaysOnTop = Boolean(s.always_on_top);
    SETTINGS.startMinimized = Boolean(s.start_minimized);
    syncSettingsUI();
  }, noop);
}

// The update dialog: outside the dialog mechanism, so it neither pauses nor blocks keys.
const updateMask = document.getElementById('updateMask');
const upStatus = document.getElementById('upStatus');
const upLater = document.getElementById('upLater');
const upGo = document.getElementById('upGo');
let offeredUpdate = null;

// Every text of the update info goes in as text.
function openModal(upd) {
  offeredUpdate = upd;
  document.getElementById('upTitle').textContent = t('up.found');
  document.getElementById('upVer').textContent = 'v' + (upd.version === undefined ? '' : upd.version);
  document.getElementById('upNotes').textContent = upd.notes ? upd.notes : t('up.noNotes');
  upLater.textContent = t('up.later');
  upGo.textContent = t('up.now');
  upStatus.style.display = 'none';
  upStatus.textContent = '';
  upLater.disabled = false;
  upGo.disabled = false;
  updateMask.classList.add('show');
}

function installOffered() {
  if (!offeredUpdate) return;
  upLater.disabled = true;
  upGo.disabled = true;
  upGo.textContent = t('up.installing');
  upStatus.style.display = 'block';
  upStatus.textContent = t('up.progress');
  const call = hostInvoke('install_update', {
    url: offeredUpdate.url,
    sha256: offeredUpdate.sha256 ? offeredUpdate.sha256 : '',
  });
  (call || Promise.reject('')).then(function () {
    upStatus.textContent = t('up.done');
  }, function (err) {
    upStatus.textContent = t('up.failmsg') + ' ' + errorText(err);
    upLater.disabled = false;
    upGo.disabled = false;
    upGo.textContent = t('up.now');
  });
}

// Only with a bridge at start: window hiding, the update dialog's buttons, the update check.
function wireBridge() {
  if (!hostBridge()) return;
  window.__zuvoHide = function () {
    quiet(hostInvoke('hide_window'));
  };
  upLater.addEventListener('click', function () {
    updateMask.classList.remove('show');
  });
  upGo.addEventListener('click', installOffered);
  hostInvoke('check_update').then(function (upd) {
    if (upd && typeof upd === 'object') openModal(upd);
  }, noop);
}
