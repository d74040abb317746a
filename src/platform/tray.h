#pragma once
// Tray icon: a StatusNotifierItem over D-Bus where a watcher runs, else an XEmbed icon.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/icon.h"

namespace platform {

struct TrayMenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave } kind = Kind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
};

struct TrayConfig {
  std::string id;
  std::string tooltip;
  std::optional<Icon> icon;
  std::vector<TrayMenuItem> menu;
  bool menu_on_left_click = true;
  std::function<void(const std::string& item_id)> on_menu;
  std::function<void(const TrayIconEvent&)> on_icon;
};

struct Tray;
struct TrayDeleter {
  void operator()(Tray* t) const;
};
using TrayPtr = std::unique_ptr<Tray, TrayDeleter>;

// Builds the icon on the main loop's thread; null with `error` set on failure.
TrayPtr tray_create(TrayConfig config, std::string& error);

}  // namespace platform
