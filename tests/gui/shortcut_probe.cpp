// Drives the global-shortcut component for the window tests.
//
//   shortcut_probe [--no-detectable-repeat] [SHORTCUT...]
//
// Registers each SHORTCUT ("Alt+T", "Ctrl+Shift+X", ...) and then reads commands, one a
// line, on standard input:
//   register SHORTCUT        register one more
//   unregister-all           drop every registration
//   foreign-grab SHORTCUT    grab the key directly, as another program would, but only
//                            with NumLock on (no component involved)
//   foreign-release          give that grab back
//   sync                     answer "synced" once every key event caused so far is out
//   quit                     end (so does the end of input)
// Everything it sees goes to standard output, one line each: "ready", "registered X",
// "register failed X: TEXT", "unregistered all", "unregister failed: TEXT",
// "pressed X", "released X", "foreign-grabbed X", "foreign-grab failed X", "foreign-released",
// "synced".
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "platform/shortcut.h"

namespace {

using platform::Shortcut;

std::optional<Shortcut> parse(const std::string& text) {
  Shortcut s;
  std::stringstream parts(text);
  std::string part;
  std::string last;
  while (std::getline(parts, part, '+')) {
    if (!last.empty()) {
      if (last == "Alt") {
        s.modifiers |= platform::MOD_ALT;
      } else if (last == "Ctrl") {
        s.modifiers |= platform::MOD_CTRL;
      } else if (last == "Shift") {
        s.modifiers |= platform::MOD_SHIFT;
      } else if (last == "Super") {
        s.modifiers |= platform::MOD_SUPER;
      } else {
        return std::nullopt;
      }
    }
    last = part;
  }
  // Any single character is passed on, so that the component's own checks can be seen.
  if (last.size() != 1) return std::nullopt;
  s.key = last[0];
  return s;
}

std::string text_of(const Shortcut& s) {
  std::string text;
  if (s.modifiers & platform::MOD_CTRL) text += "Ctrl+";
  if (s.modifiers & platform::MOD_ALT) text += "Alt+";
  if (s.modifiers & platform::MOD_SHIFT) text += "Shift+";
  if (s.modifiers & platform::MOD_SUPER) text += "Super+";
  return text + s.key;
}

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

platform::GlobalShortcuts* component = nullptr;

struct Foreign {
  Display* display = nullptr;
  KeyCode keycode = 0;
  unsigned modifiers = 0;
};
Foreign foreign;

void do_register(const std::string& text) {
  auto shortcut = parse(text);
  if (!shortcut) {
    say("register failed " + text + ": not a shortcut");
    return;
  }
  if (auto error = platform::shortcuts_register(*component, *shortcut)) {
    say("register failed " + text + ": " + *error);
  } else {
    say("registered " + text);
  }
}

// A second connection of its own, so that the server sees another client.
void do_foreign_grab(const std::string& text) {
  auto shortcut = parse(text);
  if (!shortcut || foreign.display != nullptr) {
    say("foreign-grab failed " + text);
    return;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    say("foreign-grab failed " + text);
    return;
  }
  unsigned modifiers = XkbKeysymToModifiers(display, XK_Num_Lock);
  if (shortcut->modifiers & platform::MOD_ALT) modifiers |= Mod1Mask;
  if (shortcut->modifiers & platform::MOD_CTRL) modifiers |= ControlMask;
  if (shortcut->modifiers & platform::MOD_SHIFT) modifiers |= ShiftMask;
  if (shortcut->modifiers & platform::MOD_SUPER) modifiers |= Mod4Mask;
  KeyCode keycode = XKeysymToKeycode(display, XK_a + (shortcut->key - 'A'));
  XGrabKey(display, keycode, modifiers, DefaultRootWindow(display), False, GrabModeAsync,
           GrabModeAsync);
  XSync(display, False);
  foreign = {display, keycode, modifiers};
  say("foreign-grabbed " + text);
}

void do_foreign_release() {
  if (foreign.display != nullptr) {
    XUngrabKey(foreign.display, foreign.keycode, foreign.modifiers,
               DefaultRootWindow(foreign.display));
    XCloseDisplay(foreign.display);
    foreign = {};
  }
  say("foreign-released");
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer) {
  gchar* raw = nullptr;
  gsize length = 0;
  GIOStatus status = g_io_channel_read_line(channel, &raw, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_AGAIN) return TRUE;
  if (status != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return FALSE;
  }
  std::string line(raw, length);
  g_free(raw);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  const auto space = line.find(' ');
  const std::string command = line.substr(0, space);
  const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
  if (command == "register") {
    do_register(argument);
  } else if (command == "unregister-all") {
    if (auto error = platform::shortcuts_unregister_all(*component)) {
      say("unregister failed: " + *error);
    } else {
      say("unregistered all");
    }
  } else if (command == "foreign-grab") {
    do_foreign_grab(argument);
  } else if (command == "foreign-release") {
    do_foreign_release();
  } else if (command == "sync") {
    // Events the server sent before this round trip are dispatched before the idle
    // callback runs, so "synced" comes after every event caused so far.
    XSync(gdk_x11_display_get_xdisplay(gdk_display_get_default()), False);
    g_idle_add(
        [](gpointer) -> gboolean {
          say("synced");
          return G_SOURCE_REMOVE;
        },
        nullptr);
  } else if (command == "quit") {
    gtk_main_quit();
    return FALSE;
  } else if (!command.empty()) {
    say("unknown command " + command);
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    say("no display");
    return 2;
  }
  std::string error;
  auto shortcuts = platform::shortcuts_create(
      [](const Shortcut& s, platform::ShortcutState state) {
        say((state == platform::ShortcutState::Pressed ? "pressed " : "released ") + text_of(s));
      },
      error);
  if (!shortcuts) {
    say("create failed: " + error);
    return 2;
  }
  component = shortcuts.get();

  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--no-detectable-repeat") == 0) {
    // Held keys then arrive as release/press pairs, as on servers without the extension.
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, False, &supported);
    first = 2;
  }
  for (int i = first; i < argc; ++i) do_register(argv[i]);

  GIOChannel* input = g_io_channel_unix_new(0);
  // A partial line must not block the loop.
  g_io_channel_set_flags(input, G_IO_FLAG_NONBLOCK, nullptr);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input,
                 nullptr);
  say("ready");
  gtk_main();
  g_io_channel_unref(input);
  if (foreign.display != nullptr) do_foreign_release();
  component = nullptr;
  return 0;
}
