// Windows with their web views: creation from the configuration, where the page may go,
// the end of a window, and the window operations.
#include <gdk/gdkx.h>

#include <cstdlib>

#include "platform/app_internal.h"
#include "platform/cpu_painting.h"
#include "platform/pixbuf.h"

namespace platform {

__attribute__((weak)) bool test_build() { return false; }

namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const App& app = *static_cast<const App*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!is_app_uri(app, uri) && g_strcmp0(uri, "about:blank") != 0) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  Window& w = *static_cast<Window*>(data);
  drop_listeners(*w.app, w.label);
}

void on_destroy(GtkWidget* widget, gpointer data) {
  App& app = *static_cast<App*>(data);
  std::erase_if(app.windows, [&](const std::unique_ptr<Window>& w) {
    if (w->gtk != widget) return false;
    // The web view and its content manager can outlive the window and still signal
    // (a message in flight, the end of a load): nothing may reach the freed record.
    g_signal_handlers_disconnect_by_data(w->ucm, w.get());
    g_signal_handlers_disconnect_by_data(w->view, w.get());
    drop_listeners(app, w->label);
    return true;
  });
  if (app.windows.empty()) request_exit(app, 0);
}

// A script run in the top frame before the document's own.
void add_start_script(WebKitUserContentManager* ucm, const char* source) {
  WebKitUserScript* script =
      webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
}

// A variable that only the test build reads.
const char* test_variable(const std::string& name) {
  return test_build() && !name.empty() ? std::getenv(name.c_str()) : nullptr;
}

void create_window(App& app, const WindowConfig& cfg) {
  auto w = std::make_unique<Window>();
  w->app = &app;
  w->label = cfg.label;
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  w->gtk = win;
  gtk_window_set_title(GTK_WINDOW(win), cfg.title.c_str());
  gtk_window_set_decorated(GTK_WINDOW(win), cfg.decorations);
  gtk_window_set_default_size(GTK_WINDOW(win), cfg.width, cfg.height);
  gtk_window_set_resizable(GTK_WINDOW(win), cfg.resizable);
  gtk_window_set_keep_above(GTK_WINDOW(win), cfg.always_on_top);
  w->keep_above = cfg.always_on_top;
  if (app.context.default_icon) {
    if (GdkPixbuf* pix = pixbuf_of(*app.context.default_icon)) {
      gtk_window_set_icon(GTK_WINDOW(win), pix);
      g_object_unref(pix);
    }
  }
  // Only a compositor can show what lies behind the window. Without one the window stays
  // opaque: WebKit's software path blends each repaint of a translucent pixel over its old
  // colour, so translucency there would drift instead of showing anything.
  const bool see_through = cfg.transparent && gdk_screen_is_composited(gtk_widget_get_screen(win));
  if (see_through) {
    GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(win));
    if (rgba) gtk_widget_set_visual(win, rgba);
    gtk_widget_set_app_paintable(win, TRUE);
  }

  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  w->ucm = ucm;
  for (const std::string& src : app.context.init_scripts) add_start_script(ucm, src.c_str());
  // Window tests may reach into the page before its script runs.
  if (const char* extra = test_variable(app.context.test_variables.init_script))
    add_start_script(ucm, extra);
  connect_bridge(*w, ucm);

  WebKitSettings* settings = webkit_settings_new();
  // The accelerated compositor clears translucent pixels before each frame; without it
  // the view is lighter and faster where nothing shows through. The test build can force
  // either.
  bool gpu = see_through;
  if (const char* accel = test_variable(app.context.test_variables.hardware_acceleration))
    gpu = std::string_view(accel) == "1";
  webkit_settings_set_hardware_acceleration_policy(
      settings,
      gpu ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (gpu) paint_on_cpu(settings);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, test_build());
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context,
                                   "user-content-manager", ucm, "settings", settings, nullptr));
  g_object_unref(ucm);
  g_object_unref(settings);
  w->view = view;
  if (see_through) {
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  gtk_widget_set_size_request(GTK_WIDGET(view), cfg.width, cfg.height);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), w.get());
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
  g_signal_connect(win, "destroy", G_CALLBACK(on_destroy), &app);

  std::string url = app_origin(app) + "/" + cfg.url;
  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_show(GTK_WIDGET(view));
  if (cfg.visible) {
    gtk_widget_show(win);
    if (cfg.focused) gtk_window_present(GTK_WINDOW(win));
  } else {
    gtk_widget_realize(win);
  }
  app.windows.push_back(std::move(w));
}

}  // namespace

void create_start_windows(App& app) {
  app.web_context = make_web_context(app);
  for (const WindowConfig& cfg : app.context.windows)
    if (cfg.create_at_start) create_window(app, cfg);
  // The map requests go out now, so the window manager maps the windows while setup runs
  // rather than after it.
  gdk_display_flush(gdk_display_get_default());
}

Window* window_by_label(App& app, std::string_view label) {
  for (auto& w : app.windows)
    if (w->label == label && w->view) return w.get();
  return nullptr;
}

std::optional<bool> window_is_visible(Window& w) { return gtk_widget_get_visible(w.gtk); }

std::optional<std::string> window_show(Window& w) {
  gtk_widget_show(w.gtk);
  gtk_window_deiconify(GTK_WINDOW(w.gtk));
  // Some window managers forget keep-above while a window is withdrawn.
  gtk_window_set_keep_above(GTK_WINDOW(w.gtk), w.keep_above);
  return std::nullopt;
}

std::optional<std::string> window_hide(Window& w) {
  gtk_widget_hide(w.gtk);
  return std::nullopt;
}

std::optional<std::string> window_set_focus(Window& w) {
  GdkWindow* gdk = gtk_widget_get_window(w.gtk);
  guint32 time = GDK_IS_X11_WINDOW(gdk) ? gdk_x11_get_server_time(gdk) : GDK_CURRENT_TIME;
  gtk_window_present_with_time(GTK_WINDOW(w.gtk), time);
  gtk_widget_grab_focus(GTK_WIDGET(w.view));
  return std::nullopt;
}

std::optional<std::string> window_set_title(Window& w, const std::string& title) {
  gtk_window_set_title(GTK_WINDOW(w.gtk), title.c_str());
  return std::nullopt;
}

std::optional<std::string> window_set_always_on_top(Window& w, bool on_top) {
  w.keep_above = on_top;
  gtk_window_set_keep_above(GTK_WINDOW(w.gtk), on_top);
  return std::nullopt;
}

}  // namespace platform
