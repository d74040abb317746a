/*
 * Start-up reads the settings once, claims the global key, adds the tray and then applies the
 * stored window flags. Afterwards the key, the tray menu's toggle entry and a left click on the
 * icon all end in the same toggle, which decides from the window's current visibility and keeps no
 * state here.
 */
#include "host/window_control.h"

#include "host/settings.h"

namespace host {

// Matches the whole text exactly, case included: "Alt+Q" is found, "alt+q" gives nothing.
std::optional<platform::Shortcut> parse_panic_key(std::string_view text) {
  for (const PanicKey& key : SUPPORTED_PANIC_KEYS)
    if (text == key.text) return key.shortcut;
  return std::nullopt;
}

platform::Window* main_window(platform::App& app) {
  return platform::window_by_label(app, MAIN_WINDOW_LABEL);
}

namespace {

void register_panic_key(platform::App& app, Settings& settings) {
  std::string stored = stored_string(settings, "panic_key", DEFAULT_PANIC_KEY);
  auto shortcut = parse_panic_key(stored);
  // An unsupported stored text is replaced for this run only: if Alt+T then registers, the stored
  // text stays as it was.
  if (!shortcut) shortcut = parse_panic_key(DEFAULT_PANIC_KEY);
  platform::GlobalShortcuts* registry = platform::global_shortcuts(app);
  bool registered = registry && !platform::shortcuts_register(*registry, *shortcut);
  if (registered) return;
  // Reached when the wanted key could not be registered. With "Alt+Q" refused, Alt+T is tried and
  // "Alt+T" is stored in its place.
  if (registry) platform::shortcuts_register(*registry, *parse_panic_key(DEFAULT_PANIC_KEY));
  if (stored != DEFAULT_PANIC_KEY) {
    set_setting(settings, "panic_key", DEFAULT_PANIC_KEY);
    save_settings(app, settings);
  }
}

void build_tray(platform::App& app) {
  platform::TrayConfig tray;
  tray.id = "nubrik-tray";
  tray.tooltip = "Nubrik";
  tray.icon = platform::default_window_icon(app);
  tray.menu = {{"toggle", "显示 / 隐藏", true}, {"quit", "退出", true}};
  tray.menu_on_left_click = false;
  // The handlers outlive this call, so they hold the application's address, not the local
  // reference.
  platform::App* a = &app;
  tray.on_menu = [a](const std::string& id) { on_tray_menu(*a, id); };
  tray.on_icon = [a](const platform::TrayIconEvent& ev) { on_tray_icon(*a, ev); };
  platform::add_tray(app, std::move(tray));  // without a tray the panic key still works
}

}  // namespace

void setup_app(platform::App& app) {
  Settings settings = load_settings(app);
  register_panic_key(app, settings);
  build_tray(app);
  if (platform::Window* w = main_window(app)) {
    if (stored_flag(settings, "always_on_top")) platform::window_set_always_on_top(*w, true);
    if (stored_flag(settings, "start_minimized")) platform::window_hide(*w);
  }
}

void toggle_window(platform::App& app) {
  platform::Window* w = main_window(app);
  if (!w) return;
  // An unknown visibility counts as hidden, so the toggle then shows the window.
  if (platform::window_is_visible(*w).value_or(false)) {
    platform::emit(app, HIDDEN_EVENT, nullptr);
    platform::window_hide(*w);
  } else {
    platform::window_show(*w);
    platform::window_set_focus(*w);
  }
}

void on_panic_key(platform::App& app, const platform::Shortcut&, platform::ShortcutState state) {
  // Reacting to the release as well would undo the toggle at once.
  if (state == platform::ShortcutState::Pressed) toggle_window(app);
}

void on_tray_menu(platform::App& app, const std::string& item_id) {
  if (item_id == "quit") {
    platform::request_exit(app, 0);
  } else if (item_id == "toggle") {
    toggle_window(app);
  }
}

void on_tray_icon(platform::App& app, const platform::TrayIconEvent& event) {
  if (event.kind == platform::TrayIconEvent::Kind::Click &&
      event.button == platform::MouseButton::Left && event.state == platform::ButtonState::Up)
    toggle_window(app);
}

}  // namespace host
