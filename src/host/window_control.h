#pragma once
// Start-up set-up, and everything that shows and hides the window from outside the page:
// the panic key, the tray icon and its menu.
#include <optional>
#include <string_view>

#include "platform/app.h"

namespace host {

inline constexpr const char* MAIN_WINDOW_LABEL = "main";
inline constexpr const char* HIDDEN_EVENT = "zuvo-hidden";
inline constexpr const char* DEFAULT_PANIC_KEY = "Alt+T";

struct PanicKey {
  const char* text;
  platform::Shortcut shortcut;
};
// In the order of the page's key selector.
inline constexpr PanicKey SUPPORTED_PANIC_KEYS[] = {
    {"Alt+T", {platform::MOD_ALT, 'T'}},
    {"Alt+Q", {platform::MOD_ALT, 'Q'}},
    {"Alt+M", {platform::MOD_ALT, 'M'}},
    {"Ctrl+Shift+X", {platform::MOD_CTRL | platform::MOD_SHIFT, 'X'}},
    {"Alt+Shift+M", {platform::MOD_ALT | platform::MOD_SHIFT, 'M'}},
};

std::optional<platform::Shortcut> parse_panic_key(std::string_view text);
platform::Window* main_window(platform::App& app);

void setup_app(platform::App& app);
void toggle_window(platform::App& app);
void on_panic_key(platform::App& app, const platform::Shortcut& shortcut,
                  platform::ShortcutState state);
void on_tray_menu(platform::App& app, const std::string& item_id);
void on_tray_icon(platform::App& app, const platform::TrayIconEvent& event);

}  // namespace host
