#pragma once
// System-wide hot keys (X11 key grabs on the root window).
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

enum Modifier : unsigned {
  MOD_ALT = 1u << 0,
  MOD_CTRL = 1u << 1,
  MOD_SHIFT = 1u << 2,
  MOD_SUPER = 1u << 3
};

// A combination of modifiers and one letter key, written as its upper-case ASCII letter.
struct Shortcut {
  unsigned modifiers = 0;
  char key = 0;
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

enum class ShortcutState { Pressed, Released };
using ShortcutHandler = std::function<void(const Shortcut&, ShortcutState)>;

struct GlobalShortcuts;
struct GlobalShortcutsDeleter {
  void operator()(GlobalShortcuts* g) const;
};
using GlobalShortcutsPtr = std::unique_ptr<GlobalShortcuts, GlobalShortcutsDeleter>;

// Starts the component on the default display; the handler runs on the main loop, once
// per press (auto-repeat suppressed) and once per release. Null with `error` set when
// there is no X display.
GlobalShortcutsPtr shortcuts_create(ShortcutHandler handler, std::string& error);
// Registers one shortcut; gives an error text when the system refuses it (for example
// another program holds the combination).
std::optional<std::string> shortcuts_register(GlobalShortcuts& component, const Shortcut& shortcut);
std::optional<std::string> shortcuts_unregister_all(GlobalShortcuts& component);

}  // namespace platform
