#include "host/dispatch.h"

#include "host/settings.h"
#include "host/window_control.h"
#include "updater/update_tasks.h"

namespace host {

using platform::failure;
using platform::Outcome;
using platform::success;

Outcome hide_window(platform::App& app) {
  platform::emit(app, HIDDEN_EVENT, nullptr);
  if (platform::Window* w = main_window(app)) platform::window_hide(*w);
  return success();
}

Outcome set_window_title(platform::App& app, const std::string& title) {
  platform::Window* w = main_window(app);
  if (!w) return success();
  if (auto err = platform::window_set_title(*w, title)) return failure(*err);
  return success();
}

Outcome get_settings(platform::App& app) {
  Settings s = load_settings(app);
  return success({{"always_on_top", stored_flag(s, "always_on_top")},
                  {"panic_key", stored_string(s, "panic_key", DEFAULT_PANIC_KEY)},
                  {"start_minimized", stored_flag(s, "start_minimized")}});
}

Outcome set_panic_key(platform::App& app, const std::string& key) {
  auto shortcut = parse_panic_key(key);
  if (!shortcut) return failure("unsupported key");
  Settings s = load_settings(app);
  std::string previous = stored_string(s, "panic_key", DEFAULT_PANIC_KEY);
  platform::GlobalShortcuts* registry = platform::global_shortcuts(app);
  if (!registry) return failure("register failed: the global shortcut component is not running");
  if (auto err = platform::shortcuts_unregister_all(*registry)) return failure(*err);
  if (auto err = platform::shortcuts_register(*registry, *shortcut)) {
    if (auto old = parse_panic_key(previous)) platform::shortcuts_register(*registry, *old);
    return failure("register failed: " + *err);
  }
  set_setting(s, "panic_key", key);
  save_settings(app, s);
  return success();
}

Outcome set_always_on_top(platform::App& app, bool enabled) {
  if (platform::Window* w = main_window(app)) {
    if (auto err = platform::window_set_always_on_top(*w, enabled)) return failure(*err);
  }
  Settings s = load_settings(app);
  set_setting(s, "always_on_top", enabled);
  save_settings(app, s);
  return success();
}

Outcome set_start_minimized(platform::App& app, bool enabled) {
  Settings s = load_settings(app);
  set_setting(s, "start_minimized", enabled);
  save_settings(app, s);
  return success();
}

namespace {

using Handler = void (*)(platform::App&, platform::Invoke&);

void answer(const platform::Invoke& call, const Outcome& outcome) {
  platform::respond(call.responder, outcome);
}

// Each entry reads its arguments first; a missing or mistyped one has already been
// rejected by the framework's argument reading, and the handler does nothing.
const std::pair<const char*, Handler> COMMAND_TABLE[] = {
    {"hide_window", [](platform::App& app, platform::Invoke& c) { answer(c, hide_window(app)); }},
    {"set_window_title",
     [](platform::App& app, platform::Invoke& c) {
       if (auto title = platform::arg_string(c, "title")) answer(c, set_window_title(app, *title));
     }},
    {"get_settings", [](platform::App& app, platform::Invoke& c) { answer(c, get_settings(app)); }},
    {"set_panic_key",
     [](platform::App& app, platform::Invoke& c) {
       if (auto key = platform::arg_string(c, "key")) answer(c, set_panic_key(app, *key));
     }},
    {"set_always_on_top",
     [](platform::App& app, platform::Invoke& c) {
       if (auto on = platform::arg_bool(c, "enabled")) answer(c, set_always_on_top(app, *on));
     }},
    {"set_start_minimized",
     [](platform::App& app, platform::Invoke& c) {
       if (auto on = platform::arg_bool(c, "enabled")) answer(c, set_start_minimized(app, *on));
     }},
    {"check_update", updater::spawn_check_update},
    {"install_update", updater::spawn_install_update},
};

}  // namespace

bool dispatch_command(platform::App& app, platform::Invoke& call) {
  for (const auto& [name, handler] : COMMAND_TABLE) {
    if (call.command == name) {
      handler(app, call);
      return true;
    }
  }
  return false;
}

}  // namespace host
