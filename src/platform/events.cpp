// Events to the page: the listeners that each window's page registered, and delivery.
#include "platform/app_internal.h"

namespace platform {

void add_listener(App& app, const Listener& listener) {
  remove_listener(app, listener);
  app.listeners.push_back(listener);
}

void remove_listener(App& app, const Listener& listener) {
  std::erase_if(app.listeners, [&](const Listener& l) {
    return l.handler == listener.handler && l.window == listener.window &&
           l.event == listener.event;
  });
}

// Listeners belong to the document that registered them: a new one (a reload) starts with
// none, or its handler numbers would reach the old document's events.
void drop_listeners(App& app, const std::string& label) {
  std::erase_if(app.listeners, [&](const Listener& l) { return l.window == label; });
}

void dispatch_event(App& app, const std::string& event, const nlohmann::json& payload,
                    const std::string* only_window) {
  nlohmann::json ev = {{"event", event}, {"payload", payload}};
  std::string ev_text = ev.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string& global = app.context.bridge.event_global;
  for (const Listener& l : app.listeners) {
    if (l.event != event || (only_window && l.window != *only_window)) continue;
    Window* w = window_by_label(app, l.window);
    if (!w) continue;
    std::string js = "window." + global + "&&window." + global + ".dispatch(" +
                     std::to_string(l.handler) + "," + ev_text + ")";
    webkit_web_view_evaluate_javascript(w->view, js.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
  }
}

std::optional<std::string> emit(App& app, std::string_view event, const nlohmann::json& payload) {
  if (app.headless) return std::nullopt;
  // On the main thread at once, so the page hears it before what the caller does next
  // (a hide, for example).
  if (is_main_thread()) {
    dispatch_event(app, std::string(event), payload, nullptr);
    return std::nullopt;
  }
  App* a = &app;
  on_main_thread(
      [a, ev = std::string(event), payload] { dispatch_event(*a, ev, payload, nullptr); });
  return std::nullopt;
}

}  // namespace platform
