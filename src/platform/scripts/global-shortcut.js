// Global-shortcut add-on; the host decides whether the page may use it.
(function () {
  'use strict';
  const host = window['@BRIDGE_GLOBAL@'];
  if (!host || host.globalShortcut) return;
  host.globalShortcut = Object.freeze({
    register: (shortcut) => host.invoke('global_shortcut.register', { shortcut: String(shortcut) }),
    unregister: (shortcut) => host.invoke('global_shortcut.unregister', { shortcut: String(shortcut) }),
    unregisterAll: () => host.invoke('global_shortcut.unregister_all', {}),
    isRegistered: (shortcut) => host.invoke('global_shortcut.is_registered', { shortcut: String(shortcut) }),
  });
})();
