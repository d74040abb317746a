// A StatusNotifierWatcher that is slow to answer, for the window tests: it holds the first
// registration until it gets SIGUSR1 and refuses every later one. Prints "ready" once it owns
// the watcher's name, "register <service>" when the first registration arrives, "answered"
// when it has answered it, and "refused <service>" for each later one.
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>

namespace {

constexpr const char* kXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  </interface>
</node>)xml";

GDBusMethodInvocation* held = nullptr;
bool got_first = false;

void say(const char* line, const char* detail = nullptr) {
  if (detail)
    std::printf("%s %s\n", line, detail);
  else
    std::printf("%s\n", line);
  std::fflush(stdout);
}

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  const gchar* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  if (got_first) {
    say("refused", service);
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                               "only the first registration is taken");
    return;
  }
  got_first = true;
  held = invocation;
  say("register", service);
}

gboolean on_answer(gpointer) {
  if (held) {
    GDBusConnection* bus = g_dbus_method_invocation_get_connection(held);
    g_dbus_method_invocation_return_value(held, nullptr);
    held = nullptr;
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    say("answered");
  }
  return G_SOURCE_CONTINUE;
}

void on_bus(GDBusConnection* bus, const gchar*, gpointer) {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
  static const GDBusInterfaceVTable vtable{on_method, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable,
                                    nullptr, nullptr, nullptr);
}

void on_name(GDBusConnection*, const gchar*, gpointer) { say("ready"); }

void on_name_lost(GDBusConnection*, const gchar*, gpointer data) {
  say("name lost");
  g_main_loop_quit(static_cast<GMainLoop*>(data));
}

gboolean on_term(gpointer data) {
  g_main_loop_quit(static_cast<GMainLoop*>(data));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGUSR1, on_answer, nullptr);
  g_unix_signal_add(SIGTERM, on_term, loop);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus, on_name, on_name_lost, loop, nullptr);
  g_main_loop_run(loop);
  return 0;
}
