// A tray icon with the menu "toggle" / "quit" that prints every event it gets, one line
// each ("icon click left up", "menu toggle"), for the window tests. Exits on "quit".
//   --no-icon         no image
//   --menu-on-left    a left click opens the menu too
//   --disabled-item   a third, disabled item "never"
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "platform/tray.h"

namespace {

const char* kind_name(platform::TrayIconEvent::Kind kind) {
  using Kind = platform::TrayIconEvent::Kind;
  switch (kind) {
    case Kind::Click:
      return "click";
    case Kind::DoubleClick:
      return "doubleclick";
    case Kind::Enter:
      return "enter";
    case Kind::Move:
      return "move";
    case Kind::Leave:
      return "leave";
  }
  return "?";
}

const char* button_name(platform::MouseButton button) {
  switch (button) {
    case platform::MouseButton::Left:
      return "left";
    case platform::MouseButton::Right:
      return "right";
    case platform::MouseButton::Middle:
      return "middle";
  }
  return "?";
}

// 16 x 16, every pixel different in each channel, so that a swapped or shifted channel
// shows: red = 16 x, green = 16 y, blue = 255 - x - y, alpha = 128 + x + y.
platform::Icon test_icon() {
  platform::Icon icon{16, 16, {}};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      icon.rgba.push_back(static_cast<std::uint8_t>(16 * x));
      icon.rgba.push_back(static_cast<std::uint8_t>(16 * y));
      icon.rgba.push_back(static_cast<std::uint8_t>(255 - x - y));
      icon.rgba.push_back(static_cast<std::uint8_t>(128 + x + y));
    }
  }
  return icon;
}

platform::TrayPtr tray;

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  platform::TrayConfig config;
  config.id = "tray-probe";
  config.tooltip = "Tray probe";
  config.icon = test_icon();
  config.menu = {{"toggle", "显示 / 隐藏", true}, {"quit", "退出", true}};
  config.menu_on_left_click = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-icon") {
      config.icon.reset();
    } else if (arg == "--menu-on-left") {
      config.menu_on_left_click = true;
    } else if (arg == "--disabled-item") {
      config.menu.push_back({"never", "Never", false});
    } else {
      std::fprintf(stderr, "tray_probe: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  config.on_icon = [](const platform::TrayIconEvent& event) {
    std::printf("icon %s %s %s\n", kind_name(event.kind), button_name(event.button),
                event.state == platform::ButtonState::Up ? "up" : "down");
    std::fflush(stdout);
  };
  config.on_menu = [](const std::string& id) {
    std::printf("menu %s\n", id.c_str());
    std::fflush(stdout);
    if (id == "quit") {
      tray.reset();  // from inside the tray's own callback, as an owner may
      g_idle_add(
          [](gpointer) -> gboolean {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
          },
          nullptr);
    }
  };

  std::string error;
  tray = platform::tray_create(std::move(config), error);
  if (!tray) {
    std::fprintf(stderr, "tray_probe: %s\n", error.c_str());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  gtk_main();
  return 0;
}
