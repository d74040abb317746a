var HOST = window.__NUBRIK__;
if (HOST) {
  HOST.invoke('get_settings', {}).catch(function () {});
  HOST.event.listen('zuvo-hidden', function () {}).catch(function () {});
}
