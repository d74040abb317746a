// Process add-on (exit, restart); the last bridge script, so it seals the bridge.
(function () {
  'use strict';
  const host = window['@BRIDGE_GLOBAL@'];
  if (!host) return;
  if (!host.process) {
    host.process = Object.freeze({
      exit: (code) => host.invoke('process.exit', { code: Number(code) || 0 }),
      relaunch: () => host.invoke('process.restart', {}),
    });
  }
  Object.freeze(host);
})();
