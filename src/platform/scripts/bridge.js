// The page's bridge to the host: commands by name with a promise, events by name.
// The generator puts the application's names in place of the @...@ placeholders.
(function () {
  'use strict';
  const GLOBAL = '@BRIDGE_GLOBAL@', EVENTS = '@BRIDGE_EVENTS@', HANDLER = '@BRIDGE_HANDLER@';
  if (window[GLOBAL]) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[HANDLER];
  const handlers = new Map();
  let nextHandler = 1;

  function invoke(cmd, args) {
    if (!channel) return Promise.reject('the host bridge is not available');
    let message;
    try {
      message = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject('arguments cannot be sent: ' + e.message);
    }
    return channel.postMessage(message).then(function (reply) {
      const r = JSON.parse(reply);
      if (r.ok) return r.value;
      throw r.error;
    });
  }

  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('a listener must be a function');
    const id = nextHandler++;
    handlers.set(id, handler);
    return invoke('event.listen', { event: String(event), handler: id }).then(
      function () {
        return function unlisten() {
          handlers.delete(id);
          return invoke('event.unlisten', { event: String(event), handler: id });
        };
      },
      function (err) {
        handlers.delete(id);
        throw err;
      });
  }

  // The host delivers events here.
  Object.defineProperty(window, EVENTS, {
    value: Object.freeze({
      dispatch: function (id, event) {
        const h = handlers.get(id);
        if (h) h(event);
      },
    }),
  });

  Object.defineProperty(window, GLOBAL, {
    value: {
      invoke: invoke,
      event: Object.freeze({
        listen: listen,
        emit: function (event, payload) {
          return invoke('event.emit', { event: String(event), payload: payload === undefined ? null : payload });
        },
      }),
    },
    enumerable: true,
  });
})();
