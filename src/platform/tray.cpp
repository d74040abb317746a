// Tray icon. Where a StatusNotifierWatcher owns its name on the session bus the icon is a
// StatusNotifierItem with its menu over DBusMenu; otherwise it is an XEmbed status icon.
// The watcher is followed while the icon lives: the icon moves to it when one appears and
// falls back to XEmbed when it goes away.
#include "platform/tray.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/pixbuf.h"

namespace platform {

struct Tray {
  TrayConfig config;
  GtkWidget* menu = nullptr;  // shown by the XEmbed icon and for ContextMenu

  // StatusNotifierItem
  GDBusConnection* bus = nullptr;
  std::string bus_name;
  guint object_id = 0;
  guint watch_id = 0;
  std::string watcher;             // unique name of the watcher we register with
  GCancellable* cancel = nullptr;  // calls to that watcher
  guint retry_id = 0;
  int attempts = 0;
  DbusmenuServer* menu_server = nullptr;
  DbusmenuMenuitem* menu_root = nullptr;

  // XEmbed fallback, made when first needed
  GtkStatusIcon* status_icon = nullptr;
};

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/StatusNotifierItem/Menu";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
// Where each GTK and DBusMenu item keeps the id of its menu entry.
constexpr const char* kItemIdKey = "tray-item-id";
constexpr int kWatcherTimeoutMs = 2000;
constexpr int kRegisterAttempts = 20;
constexpr guint kRegisterRetryMs = 250;

constexpr const char* kItemXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// --- reporting to the owner -------------------------------------------------------
// The callbacks may destroy the tray; copies keep them alive while they run, and nothing
// of the tray is touched after them.

void report_icon(Tray* tray, TrayIconEvent::Kind kind, MouseButton button, ButtonState state) {
  auto on_icon = tray->config.on_icon;
  if (on_icon) on_icon(TrayIconEvent{kind, button, state});
}

void report_menu(Tray* tray, const std::string& id) {
  for (const TrayMenuItem& item : tray->config.menu) {
    if (item.id != id) continue;
    if (!item.enabled) return;  // DBusMenu delivers events for disabled items too
    auto on_menu = tray->config.on_menu;
    if (on_menu) on_menu(id);
    return;
  }
}

// A D-Bus call's answer is queued; it must leave before an owner that quits on this
// event ends the process.
void flush_replies(Tray* tray) {
  if (tray->bus) g_dbus_connection_flush_sync(tray->bus, nullptr, nullptr);
}

// --- the GTK menu -----------------------------------------------------------------

void on_gtk_item_activate(GtkMenuItem* item, gpointer data) {
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
  if (id) report_menu(static_cast<Tray*>(data), id);
}

GtkWidget* build_gtk_menu(Tray* tray) {
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  for (const TrayMenuItem& entry : tray->config.menu) {
    GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());
    g_object_set_data_full(G_OBJECT(item), kItemIdKey, g_strdup(entry.id.c_str()), g_free);
    gtk_widget_set_sensitive(item, entry.enabled);
    g_signal_connect(item, "activate", G_CALLBACK(on_gtk_item_activate), tray);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show_all(menu);
  return menu;
}

// At the pointer of the click that asked for it, or at a screen point (D-Bus requests
// carry no event of their own).
void popup_menu(Tray* tray, const GdkEvent* trigger, int x, int y) {
  if (!tray->menu || tray->config.menu.empty()) return;
  if (trigger) {
    gtk_menu_popup_at_pointer(GTK_MENU(tray->menu), trigger);
    return;
  }
  // GTK wants an event to take the pointer grab from; make one for the request.
  GdkWindow* root = gdk_get_default_root_window();
  GdkEvent* request = gdk_event_new(GDK_BUTTON_RELEASE);
  request->button.window = GDK_WINDOW(g_object_ref(root));
  request->button.time = GDK_CURRENT_TIME;
  request->button.x_root = x;
  request->button.y_root = y;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(root));
  gdk_event_set_device(request, gdk_seat_get_pointer(seat));
  GdkRectangle at{x, y, 1, 1};
  gtk_menu_popup_at_rect(GTK_MENU(tray->menu), root, &at, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, request);
  gdk_event_free(request);
}

// --- XEmbed status icon -------------------------------------------------------------
// GtkStatusIcon is deprecated but remains GTK 3's only XEmbed tray client.

bool button_of(guint number, MouseButton& button) {
  switch (number) {
    case 1:
      button = MouseButton::Left;
      return true;
    case 2:
      button = MouseButton::Middle;
      return true;
    case 3:
      button = MouseButton::Right;
      return true;
    default:
      return false;
  }
}

gboolean on_status_press(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  MouseButton button;
  if (!button_of(event->button, button)) return TRUE;
  if (event->type == GDK_BUTTON_PRESS) {
    report_icon(static_cast<Tray*>(data), TrayIconEvent::Kind::Click, button, ButtonState::Down);
  } else if (event->type == GDK_2BUTTON_PRESS) {
    report_icon(static_cast<Tray*>(data), TrayIconEvent::Kind::DoubleClick, button,
                ButtonState::Down);
  }
  return TRUE;
}

gboolean on_status_release(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  MouseButton button;
  if (!button_of(event->button, button)) return TRUE;
  // The menu opens on the release, before the owner hears of it (which may end the tray).
  if (button == MouseButton::Right ||
      (button == MouseButton::Left && tray->config.menu_on_left_click)) {
    popup_menu(tray, reinterpret_cast<GdkEvent*>(event), 0, 0);
  }
  report_icon(tray, TrayIconEvent::Kind::Click, button, ButtonState::Up);
  return TRUE;
}

void show_status_icon(Tray* tray, bool visible) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (!tray->status_icon) {
    if (!visible) return;
    // No gtk_status_icon_set_name() for the id: it re-realizes the embedded window, which
    // GDK answers with a critical warning, and no tray shows the name.
    tray->status_icon = gtk_status_icon_new();
    gtk_status_icon_set_title(tray->status_icon, tray->config.tooltip.c_str());
    gtk_status_icon_set_tooltip_text(tray->status_icon, tray->config.tooltip.c_str());
    if (tray->config.icon) {
      if (GdkPixbuf* pixbuf = pixbuf_of(*tray->config.icon)) {
        gtk_status_icon_set_from_pixbuf(tray->status_icon, pixbuf);
        g_object_unref(pixbuf);
      }
    }
    g_signal_connect(tray->status_icon, "button-press-event", G_CALLBACK(on_status_press), tray);
    g_signal_connect(tray->status_icon, "button-release-event", G_CALLBACK(on_status_release),
                     tray);
  }
  gtk_status_icon_set_visible(tray->status_icon, visible);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// --- StatusNotifierItem -------------------------------------------------------------

// ARGB32 in network byte order, as the item's pixmaps are defined.
GVariant* pixmaps_of(const std::optional<Icon>& icon) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  if (icon) {
    std::vector<std::uint8_t> argb(icon->rgba.size());
    for (std::size_t i = 0; i + 3 < icon->rgba.size(); i += 4) {
      argb[i] = icon->rgba[i + 3];
      argb[i + 1] = icon->rgba[i];
      argb[i + 2] = icon->rgba[i + 1];
      argb[i + 3] = icon->rgba[i + 2];
    }
    GVariant* data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&list, "(ii@ay)", icon->width, icon->height, data);
  }
  return g_variant_builder_end(&list);
}

GVariant* item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* name, GError** error, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  const std::string property = name;
  const TrayConfig& config = tray->config;
  if (property == "Category") return g_variant_new_string("ApplicationStatus");
  if (property == "Id") return g_variant_new_string(config.id.c_str());
  if (property == "Title") return g_variant_new_string(config.tooltip.c_str());
  if (property == "Status") return g_variant_new_string("Active");
  if (property == "WindowId") return g_variant_new_int32(0);
  if (property == "IconPixmap") return pixmaps_of(config.icon);
  if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap") {
    return pixmaps_of(std::nullopt);
  }
  if (property == "IconName" || property == "OverlayIconName" || property == "AttentionIconName" ||
      property == "AttentionMovieName") {
    return g_variant_new_string("");
  }
  if (property == "ToolTip") {
    return g_variant_new("(s@a(iiay)ss)", "", pixmaps_of(std::nullopt), config.tooltip.c_str(), "");
  }
  if (property == "ItemIsMenu") return g_variant_new_boolean(config.menu_on_left_click);
  if (property == "Menu") return g_variant_new_object_path(kMenuPath);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return nullptr;
}

void item_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                 GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  const std::string method = name;
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (method == "Scroll") return;
  flush_replies(tray);
  gint32 x = 0;
  gint32 y = 0;
  g_variant_get(parameters, "(ii)", &x, &y);
  if (method == "Activate") {
    if (tray->config.menu_on_left_click) popup_menu(tray, nullptr, x, y);
    report_icon(tray, TrayIconEvent::Kind::Click, MouseButton::Left, ButtonState::Up);
  } else if (method == "SecondaryActivate") {
    report_icon(tray, TrayIconEvent::Kind::Click, MouseButton::Middle, ButtonState::Up);
  } else if (method == "ContextMenu") {
    popup_menu(tray, nullptr, x, y);
    report_icon(tray, TrayIconEvent::Kind::Click, MouseButton::Right, ButtonState::Up);
  }
}

void on_dbusmenu_activated(DbusmenuMenuitem* item, guint, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
  if (!id) return;
  flush_replies(tray);
  report_menu(tray, id);
}

// DBusMenu labels take "_" as the mnemonic mark; ours are plain text.
std::string dbusmenu_label(const std::string& text) {
  std::string label;
  for (char c : text) {
    if (c == '_') label += '_';
    label += c;
  }
  return label;
}

void export_dbusmenu(Tray* tray) {
  tray->menu_root = dbusmenu_menuitem_new();
  for (const TrayMenuItem& entry : tray->config.menu) {
    DbusmenuMenuitem* item = dbusmenu_menuitem_new();
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL,
                                   dbusmenu_label(entry.text).c_str());
    dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, entry.enabled);
    g_object_set_data_full(G_OBJECT(item), kItemIdKey, g_strdup(entry.id.c_str()), g_free);
    g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                     G_CALLBACK(on_dbusmenu_activated), tray);
    dbusmenu_menuitem_child_append(tray->menu_root, item);
    g_object_unref(item);
  }
  tray->menu_server = dbusmenu_server_new(kMenuPath);
  dbusmenu_server_set_root(tray->menu_server, tray->menu_root);
}

GVariant* registration(const Tray* tray) { return g_variant_new("(s)", tray->bus_name.c_str()); }

void register_item(Tray* tray);

gboolean retry_registration(gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  tray->retry_id = 0;
  register_item(tray);
  return G_SOURCE_REMOVE;
}

// A watcher took the item: the XEmbed icon goes away. A refusal leaves it (or brings it
// back) and asks again a little later: a watcher that has just taken its name may not
// serve its object yet.
void on_registered(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!reply) {
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    if (cancelled) return;  // the tray is gone, or the watcher changed since the call
    auto* tray = static_cast<Tray*>(data);
    show_status_icon(tray, true);
    if (++tray->attempts < kRegisterAttempts) {
      tray->retry_id = g_timeout_add(kRegisterRetryMs, retry_registration, tray);
    }
    return;
  }
  g_variant_unref(reply);
  show_status_icon(static_cast<Tray*>(data), false);
}

void register_item(Tray* tray) {
  g_dbus_connection_call(tray->bus, tray->watcher.c_str(), kWatcherPath, kWatcherName,
                         "RegisterStatusNotifierItem", registration(tray), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kWatcherTimeoutMs, tray->cancel,
                         on_registered, tray);
}

// Drops what is under way with the previous watcher.
void forget_watcher(Tray* tray) {
  g_cancellable_cancel(tray->cancel);
  g_object_unref(tray->cancel);
  tray->cancel = g_cancellable_new();
  if (tray->retry_id) g_source_remove(tray->retry_id);
  tray->retry_id = 0;
  tray->attempts = 0;
  tray->watcher.clear();
}

void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  if (tray->watcher == owner) return;
  forget_watcher(tray);
  tray->watcher = owner;
  register_item(tray);
}

void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  forget_watcher(tray);
  show_status_icon(tray, true);
}

// The item starts without ever waiting on the bus: connect, take a well-known name, export
// the objects, then follow the watcher's name. Until a watcher takes the item nothing shows;
// without a bus, or once the name is found without an owner, the XEmbed icon does. A
// cancelled step is one whose tray may be gone, so it touches nothing.
void follow_watcher(Tray* tray) {
  GError* error = nullptr;
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  static const GDBusInterfaceVTable vtable{item_method, item_property, nullptr, {}};
  tray->object_id = g_dbus_connection_register_object(
      tray->bus, kItemPath, g_dbus_node_info_lookup_interface(node, kItemInterface), &vtable, tray,
      nullptr, &error);
  if (!tray->object_id) {
    g_clear_error(&error);
    show_status_icon(tray, true);
    return;
  }
  export_dbusmenu(tray);
  tray->watch_id =
      g_bus_watch_name_on_connection(tray->bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     on_watcher_appeared, on_watcher_vanished, tray, nullptr);
}

// The item's name is a well-known one when the bus grants it, else the connection's own.
void on_name_requested(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!reply && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;
  }
  g_clear_error(&error);
  auto* tray = static_cast<Tray*>(data);
  constexpr guint32 kPrimaryOwner = 1;
  guint32 answer = 0;
  if (reply) {
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
  }
  if (answer != kPrimaryOwner) tray->bus_name = g_dbus_connection_get_unique_name(tray->bus);
  follow_watcher(tray);
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (!bus) {
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    if (!cancelled) show_status_icon(static_cast<Tray*>(data), true);
    return;
  }
  auto* tray = static_cast<Tray*>(data);
  tray->bus = bus;
  static int serial = 0;
  tray->bus_name =
      "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  constexpr guint32 kDoNotQueue = 4;
  g_dbus_connection_call(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", tray->bus_name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, kWatcherTimeoutMs, tray->cancel, on_name_requested, tray);
}

void start_item(Tray* tray) {
  tray->cancel = g_cancellable_new();
  g_bus_get(G_BUS_TYPE_SESSION, tray->cancel, on_bus, tray);
}

bool valid_icon(const Icon& icon) {
  return icon.width > 0 && icon.height > 0 && icon.width <= 4096 && icon.height <= 4096 &&
         icon.rgba.size() == static_cast<std::size_t>(icon.width) * icon.height * 4;
}

// The GTK and DBusMenu objects may be inside one of their own signals when the owner
// drops the tray, so they are let go once that has unwound.
gboolean release_objects(gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (tray->status_icon) g_object_unref(tray->status_icon);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (tray->menu) {
    gtk_widget_destroy(tray->menu);
    g_object_unref(tray->menu);
  }
  if (tray->menu_server) g_object_unref(tray->menu_server);
  if (tray->menu_root) g_object_unref(tray->menu_root);
  if (tray->cancel) g_object_unref(tray->cancel);
  if (tray->bus) g_object_unref(tray->bus);
  delete tray;
  return G_SOURCE_REMOVE;
}

}  // namespace

TrayPtr tray_create(TrayConfig config, std::string& error) {
  if (!gdk_display_get_default()) {
    error = "no display for the tray icon";
    return nullptr;
  }
  if (config.icon && !valid_icon(*config.icon)) {
    error = "tray icon image has the wrong size for its width and height";
    return nullptr;
  }
  TrayPtr tray(new Tray{});
  tray->config = std::move(config);
  tray->menu = build_gtk_menu(tray.get());
  start_item(tray.get());
  return tray;
}

void TrayDeleter::operator()(Tray* tray) const {
  if (!tray) return;
  // Silence and withdraw everything now; free the objects later.
  tray->config.on_icon = nullptr;
  tray->config.on_menu = nullptr;
  if (tray->cancel) g_cancellable_cancel(tray->cancel);
  if (tray->retry_id) g_source_remove(tray->retry_id);
  if (tray->watch_id) g_bus_unwatch_name(tray->watch_id);
  if (tray->object_id) g_dbus_connection_unregister_object(tray->bus, tray->object_id);
  if (tray->bus && tray->bus_name.rfind("org.kde.", 0) == 0) {
    g_dbus_connection_call(tray->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "ReleaseName",
                           g_variant_new("(s)", tray->bus_name.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (tray->status_icon) {
    g_signal_handlers_disconnect_by_data(tray->status_icon, tray);
    gtk_status_icon_set_visible(tray->status_icon, FALSE);
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (tray->menu) gtk_menu_popdown(GTK_MENU(tray->menu));
  g_idle_add(release_objects, tray);
}

}  // namespace platform
