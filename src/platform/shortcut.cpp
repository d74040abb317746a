// System-wide hot keys: passive key grabs on the X root window, read through a GDK filter.
#include "platform/shortcut.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <array>
#include <vector>

namespace platform {

namespace {

constexpr unsigned KNOWN_MODIFIERS = MOD_ALT | MOD_CTRL | MOD_SHIFT | MOD_SUPER;
// The modifier bits X reports in a key event's state.
constexpr unsigned X_MODIFIER_BITS =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

// One passive grab per combination of the lock modifiers, so that the key works whatever
// NumLock and CapsLock are set to.
struct Grab {
  Shortcut shortcut;
  KeyCode keycode = 0;
  unsigned x_modifiers = 0;
  std::array<unsigned, 4> lock_variants{};
};

// A press that has been reported and whose release has not come yet.
struct Held {
  KeyCode keycode = 0;
  Shortcut shortcut;
};

}  // namespace

struct GlobalShortcuts {
  GdkDisplay* gdk_display = nullptr;
  GdkWindow* gdk_root = nullptr;
  Display* display = nullptr;
  ::Window root = 0;
  ShortcutHandler handler;
  std::vector<Grab> grabs;
  std::vector<Held> held;
};

namespace {

std::string shortcut_text(const Shortcut& s) {
  std::string text;
  if (s.modifiers & MOD_CTRL) text += "Ctrl+";
  if (s.modifiers & MOD_ALT) text += "Alt+";
  if (s.modifiers & MOD_SHIFT) text += "Shift+";
  if (s.modifiers & MOD_SUPER) text += "Super+";
  if (s.key >= 0x21 && s.key <= 0x7e) {
    text += s.key;
  } else {
    text += "key " + std::to_string(static_cast<unsigned char>(s.key));
  }
  return text;
}

unsigned x_modifiers_of(unsigned modifiers) {
  unsigned mask = 0;
  if (modifiers & MOD_ALT) mask |= Mod1Mask;
  if (modifiers & MOD_CTRL) mask |= ControlMask;
  if (modifiers & MOD_SHIFT) mask |= ShiftMask;
  if (modifiers & MOD_SUPER) mask |= Mod4Mask;
  return mask;
}

unsigned num_lock_mask(Display* display) {
  unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
  return mask != 0 ? mask : Mod2Mask;
}

std::string x_error_text(Display* display, int code) {
  char buffer[256] = {};
  XGetErrorText(display, code, buffer, sizeof buffer);
  return buffer[0] != '\0' ? std::string(buffer) : "X error " + std::to_string(code);
}

void ungrab(GlobalShortcuts& g, const Grab& grab) {
  for (unsigned locks : grab.lock_variants) {
    XUngrabKey(g.display, grab.keycode, grab.x_modifiers | locks, g.root);
  }
}

const Grab* grab_matching(const GlobalShortcuts& g, const XKeyEvent& key) {
  for (const Grab& grab : g.grabs) {
    if (grab.keycode != key.keycode) continue;
    unsigned state = key.state & X_MODIFIER_BITS;
    for (unsigned locks : grab.lock_variants) {
      if (state == (grab.x_modifiers | locks)) return &grab;
    }
  }
  return nullptr;
}

// Without detectable auto-repeat the server sends a held key as release/press pairs
// stamped with the same time; such a release is not the end of the press. The two are
// sent together but can reach us in separate reads, so a round trip makes sure that the
// press, if there is one, has arrived.
bool release_is_repeat(Display* display, const XKeyEvent& release) {
  if (XEventsQueued(display, QueuedAfterReading) == 0) XSync(display, False);
  if (XEventsQueued(display, QueuedAlready) == 0) return false;
  XEvent next;
  XPeekEvent(display, &next);
  return next.type == KeyPress && next.xkey.keycode == release.keycode &&
         next.xkey.time == release.time && next.xkey.window == release.window;
}

GdkFilterReturn on_root_event(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto& g = *static_cast<GlobalShortcuts*>(data);
  const XEvent& event = *static_cast<XEvent*>(native);
  if (event.type != KeyPress && event.type != KeyRelease) return GDK_FILTER_CONTINUE;
  const XKeyEvent& key = event.xkey;
  if (key.window != g.root) return GDK_FILTER_CONTINUE;

  auto held = std::find_if(g.held.begin(), g.held.end(),
                           [&](const Held& h) { return h.keycode == key.keycode; });
  if (event.type == KeyPress) {
    // A key that is already down repeats, whatever the modifiers have become meanwhile.
    if (held != g.held.end()) return GDK_FILTER_REMOVE;
    const Grab* grab = grab_matching(g, key);
    if (grab == nullptr) return GDK_FILTER_CONTINUE;
    // Copied: the handler may change the registrations, and with them `grab`.
    const Shortcut shortcut = grab->shortcut;
    g.held.push_back({static_cast<KeyCode>(key.keycode), shortcut});
    if (g.handler) g.handler(shortcut, ShortcutState::Pressed);
    return GDK_FILTER_REMOVE;
  }

  // The release of a reported press is reported even when the shortcut was unregistered
  // meanwhile or its modifiers were let go first, so that every press gets its release.
  if (held == g.held.end()) return GDK_FILTER_CONTINUE;
  if (release_is_repeat(g.display, key)) return GDK_FILTER_REMOVE;
  const Shortcut shortcut = held->shortcut;
  g.held.erase(held);
  if (g.handler) g.handler(shortcut, ShortcutState::Released);
  return GDK_FILTER_REMOVE;
}

}  // namespace

void GlobalShortcutsDeleter::operator()(GlobalShortcuts* g) const {
  if (g == nullptr) return;
  gdk_window_remove_filter(g->gdk_root, on_root_event, g);
  gdk_x11_display_error_trap_push(g->gdk_display);
  for (const Grab& grab : g->grabs) ungrab(*g, grab);
  gdk_x11_display_error_trap_pop_ignored(g->gdk_display);
  XFlush(g->display);
  delete g;
}

GlobalShortcutsPtr shortcuts_create(ShortcutHandler handler, std::string& error) {
  GdkDisplay* gdk_display = gdk_display_get_default();
  if (gdk_display == nullptr) {
    error = "global shortcuts need a display, and none is open";
    return nullptr;
  }
  if (!GDK_IS_X11_DISPLAY(gdk_display)) {
    error = "global shortcuts need an X11 display";
    return nullptr;
  }
  GlobalShortcutsPtr g(new GlobalShortcuts);
  g->gdk_display = gdk_display;
  g->gdk_root = gdk_screen_get_root_window(gdk_display_get_default_screen(gdk_display));
  g->display = gdk_x11_display_get_xdisplay(gdk_display);
  g->root = gdk_x11_window_get_xid(g->gdk_root);
  g->handler = std::move(handler);
  // Held keys then send presses only, no releases in between (repeats are filtered above
  // where the server cannot do this).
  Bool supported = False;
  XkbSetDetectableAutoRepeat(g->display, True, &supported);
  gdk_window_add_filter(g->gdk_root, on_root_event, g.get());
  return g;
}

std::optional<std::string> shortcuts_register(GlobalShortcuts& g, const Shortcut& shortcut) {
  const std::string name = shortcut_text(shortcut);
  if (shortcut.key < 'A' || shortcut.key > 'Z') {
    return "cannot register " + name + ": the key must be a letter from A to Z";
  }
  if ((shortcut.modifiers & ~KNOWN_MODIFIERS) != 0) {
    return "cannot register " + name + ": unknown modifier keys";
  }
  if (std::any_of(g.grabs.begin(), g.grabs.end(),
                  [&](const Grab& grab) { return grab.shortcut == shortcut; })) {
    return std::nullopt;
  }

  Grab grab;
  grab.shortcut = shortcut;
  grab.keycode = XKeysymToKeycode(g.display, XK_a + (shortcut.key - 'A'));
  if (grab.keycode == 0) {
    return "cannot register " + name + ": the keyboard has no key for " +
           std::string(1, shortcut.key);
  }
  grab.x_modifiers = x_modifiers_of(shortcut.modifiers);
  const unsigned num_lock = num_lock_mask(g.display);
  grab.lock_variants = {0u, LockMask, num_lock, LockMask | num_lock};

  // The trap syncs with the server, so a refusal is known here and not reported later
  // to GTK's own error handler.
  gdk_x11_display_error_trap_push(g.gdk_display);
  for (unsigned locks : grab.lock_variants) {
    XGrabKey(g.display, grab.keycode, grab.x_modifiers | locks, g.root, False, GrabModeAsync,
             GrabModeAsync);
  }
  const int code = gdk_x11_display_error_trap_pop(g.gdk_display);
  if (code == Success) {
    g.grabs.push_back(grab);
    return std::nullopt;
  }

  // Some lock variants may have been granted before one was refused: give them all back.
  gdk_x11_display_error_trap_push(g.gdk_display);
  ungrab(g, grab);
  gdk_x11_display_error_trap_pop_ignored(g.gdk_display);
  XSync(g.display, False);
  if (code == BadAccess) return name + " is already in use by another program";
  return "cannot register " + name + ": " + x_error_text(g.display, code);
}

std::optional<std::string> shortcuts_unregister_all(GlobalShortcuts& g) {
  gdk_x11_display_error_trap_push(g.gdk_display);
  for (const Grab& grab : g.grabs) ungrab(g, grab);
  const int code = gdk_x11_display_error_trap_pop(g.gdk_display);
  g.grabs.clear();
  if (code != Success) return "cannot unregister the shortcuts: " + x_error_text(g.display, code);
  return std::nullopt;
}

}  // namespace platform
