// Windows with their web views: the page's address scheme, the bridge's messages, the
// permission check for framework commands, events to the page, and window operations.
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdlib>

#include "platform/app_internal.h"
#include "platform/bridge_message.h"
#include "platform/spawn.h"

namespace platform {

__attribute__((weak)) bool test_build() { return false; }

namespace {

constexpr const char* SCHEME = "nubrik";
constexpr const char* ORIGIN = "nubrik://localhost/";

bool is_app_uri(const char* uri) {
  return uri && (g_str_has_prefix(uri, ORIGIN) || std::string_view(uri) == "nubrik://localhost");
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  App& app = *static_cast<App*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const EmbeddedAsset* asset = find_asset(app.context.assets, path ? path : "");
  std::optional<std::string> body = asset ? decompress_asset(*asset) : std::nullopt;
  if (!body) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  auto* text = new std::string(std::move(*body));
  GBytes* bytes = g_bytes_new_with_free_func(
      text->data(), text->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, text);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                   "text/html; charset=utf-8");
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

WebKitWebContext* make_web_context(App& app) {
  const std::string id = app.context.identifier;
  char* data_dir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
  char* cache_dir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(ctx, SCHEME, serve_asset, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(security, SCHEME);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, SCHEME);
  return ctx;
}

// --- the bridge ---------------------------------------------------------------------

struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  Window& window = *static_cast<Window*>(data);
  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};
  // The reply is handed back on the main thread, whichever thread answers.
  auto deliver = [pending](const Outcome& outcome) {
    nlohmann::json r = outcome.ok ? nlohmann::json{{"ok", true}, {"value", outcome.value}}
                                  : nlohmann::json{{"ok", false}, {"error", outcome.error}};
    std::string text = r.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    on_main_thread([pending, text] {
      JSCValue* v = jsc_value_new_string(pending->js, text.c_str());
      webkit_script_message_reply_return_value(pending->reply, v);
      g_object_unref(v);
      webkit_script_message_reply_unref(pending->reply);
      g_object_unref(pending->js);
      delete pending;
    });
  };
  Responder responder = make_responder(deliver);
  if (!jsc_value_is_string(value)) {
    respond(responder, failure("malformed bridge message"));
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  std::string message(text ? text : "");
  g_free(text);
  handle_page_message(window, message, responder);
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!is_app_uri(uri) && g_strcmp0(uri, "about:blank") != 0) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Listeners belong to the document that registered them: a new one (a reload) starts with
// none, or its handler numbers would reach the old document's events.
void drop_listeners(App& app, const std::string& label) {
  std::erase_if(app.listeners, [&](const Listener& l) { return l.window == label; });
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  Window& w = *static_cast<Window*>(data);
  drop_listeners(*w.app, w.label);
}

void on_destroy(GtkWidget* widget, gpointer data) {
  App& app = *static_cast<App*>(data);
  std::erase_if(app.windows, [&](const std::unique_ptr<Window>& w) {
    if (w->gtk != widget) return false;
    drop_listeners(app, w->label);
    return true;
  });
  if (app.windows.empty()) request_exit(app, 0);
}

GdkPixbuf* pixbuf_of(const Icon& icon) {
  auto* copy = new std::vector<std::uint8_t>(icon.rgba);
  return gdk_pixbuf_new_from_data(
      copy->data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4,
      [](guchar*, gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, copy);
}

// A script run in the top frame before the document's own.
void add_start_script(WebKitUserContentManager* ucm, const char* source) {
  WebKitUserScript* script =
      webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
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
    GdkPixbuf* pix = pixbuf_of(*app.context.default_icon);
    gtk_window_set_icon(GTK_WINDOW(win), pix);
    g_object_unref(pix);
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
  for (const std::string& src : app.context.init_scripts) add_start_script(ucm, src.c_str());
  // Window tests may reach into the page before its script runs.
  if (const char* extra = std::getenv("NUBRIK_TEST_INIT_SCRIPT"); extra && test_build())
    add_start_script(ucm, extra);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "nubrik", nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::nubrik", G_CALLBACK(on_script_message),
                   w.get());

  WebKitSettings* settings = webkit_settings_new();
  // The accelerated path clears translucent pixels before each frame; the software path is
  // lighter and faster where nothing shows through. The test build can force either.
  bool gpu = see_through;
  if (const char* accel = std::getenv("NUBRIK_HW_ACCEL"); accel && test_build()) {
    gpu = std::string_view(accel) == "1";
  }
  webkit_settings_set_hardware_acceleration_policy(
      settings,
      gpu ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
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
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), w.get());
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
  g_signal_connect(win, "destroy", G_CALLBACK(on_destroy), &app);

  std::string url = std::string(ORIGIN) + cfg.url;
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

// --- framework commands ---------------------------------------------------------

bool granted(const App& app, const std::string& command, const std::string& label) {
  return std::any_of(
      app.context.permissions.begin(), app.context.permissions.end(),
      [&](const Permission& p) { return p.command == command && p.window == label; });
}

void dispatch_event(App& app, const std::string& event, const nlohmann::json& payload,
                    const std::string* only_window) {
  nlohmann::json ev = {{"event", event}, {"payload", payload}};
  std::string ev_text = ev.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  for (const Listener& l : app.listeners) {
    if (l.event != event || (only_window && l.window != *only_window)) continue;
    Window* w = window_by_label(app, l.window);
    if (!w) continue;
    std::string js = "window.__NUBRIK_IPC__&&window.__NUBRIK_IPC__.dispatch(" +
                     std::to_string(l.handler) + "," + ev_text + ")";
    webkit_web_view_evaluate_javascript(w->view, js.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
  }
}

Outcome window_query(Window& w, const std::string& what) {
  GtkWindow* win = GTK_WINDOW(w.gtk);
  if (what == "window.is_visible") return success(static_cast<bool>(gtk_widget_get_visible(w.gtk)));
  if (what == "window.is_focused") return success(static_cast<bool>(gtk_window_is_active(win)));
  if (what == "window.is_resizable")
    return success(static_cast<bool>(gtk_window_get_resizable(win)));
  if (what == "window.is_decorated")
    return success(static_cast<bool>(gtk_window_get_decorated(win)));
  if (what == "window.is_always_on_top") return success(w.keep_above);
  if (what == "window.title") {
    const char* t = gtk_window_get_title(win);
    return success(std::string(t ? t : ""));
  }
  if (what == "window.inner_size") {
    int scale = gtk_widget_get_scale_factor(w.gtk);
    return success({{"width", gtk_widget_get_allocated_width(GTK_WIDGET(w.view)) * scale},
                    {"height", gtk_widget_get_allocated_height(GTK_WIDGET(w.view)) * scale}});
  }
  if (what == "window.scale_factor") return success(gtk_widget_get_scale_factor(w.gtk));
  return failure("command " + what + " is not supported on this platform");
}

Outcome framework_command(Window& w, const Invoke& call) {
  App& app = *w.app;
  const std::string& c = call.command;
  const nlohmann::json& a = call.args;
  auto event_name = [&]() -> std::optional<std::string> {
    if (a.contains("event") && a["event"].is_string() && !a["event"].get<std::string>().empty())
      return a["event"].get<std::string>();
    return std::nullopt;
  };
  if (c == "event.listen" || c == "event.unlisten") {
    auto ev = event_name();
    if (!ev || !a.contains("handler") || !a["handler"].is_number_integer())
      return failure("invalid args for command `" + c + "`: expected an event name and a handler");
    std::int64_t h = a["handler"].get<std::int64_t>();
    std::erase_if(app.listeners, [&](const Listener& l) {
      return l.handler == h && l.window == w.label && l.event == *ev;
    });
    if (c == "event.listen") app.listeners.push_back({*ev, w.label, h});
    return success(h);
  }
  if (c == "event.emit" || c == "event.emit_to") {
    auto ev = event_name();
    if (!ev) return failure("invalid args for command `" + c + "`: expected an event name");
    nlohmann::json payload = a.contains("payload") ? a["payload"] : nlohmann::json();
    std::string target =
        a.contains("target") && a["target"].is_string() ? a["target"].get<std::string>() : "";
    dispatch_event(app, *ev, payload, c == "event.emit_to" ? &target : nullptr);
    return success();
  }
  if (c.starts_with("process.") && !app.builder.process_component)
    return failure("command " + c + " is not supported: the process component is not added");
  if (c == "process.exit") {
    int code = a.contains("code") && a["code"].is_number_integer() ? a["code"].get<int>() : 0;
    request_exit(app, code);
    return success();
  }
  if (c == "process.restart") {
    std::string error;
    auto exe = current_exe(&error);
    if (!exe) return failure("restart failed: " + error);
    if (auto err = spawn_detached({exe->string()})) return failure("restart failed: " + *err);
    request_exit(app, 0);
    return success();
  }
  if (c == "app.name") return success(app.context.product_name);
  if (c == "app.version") return success(app.context.version);
  if (c == "app.identifier") return success(app.context.identifier);
  if (c == "app.framework_version") {
    return success(std::to_string(webkit_get_major_version()) + "." +
                   std::to_string(webkit_get_minor_version()) + "." +
                   std::to_string(webkit_get_micro_version()));
  }
  if (c == "app.bundle_type") return success();  // not installed from a package format
  if (c == "app.supports_multiple_windows") return success(true);
  if (c.starts_with("window.")) return window_query(w, c);
  return failure("command " + c + " is not supported on this platform");
}

}  // namespace

void create_start_windows(App& app) {
  app.web_context = make_web_context(app);
  for (const WindowConfig& cfg : app.context.windows)
    if (cfg.create_at_start) create_window(app, cfg);
}

void handle_page_message(Window& window, const std::string& text, const Responder& responder) {
  const char* uri = webkit_web_view_get_uri(window.view);
  if (!is_app_uri(uri)) {
    respond(responder, failure("messages from this origin are refused"));
    return;
  }
  std::optional<PageMessage> msg = decode_page_message(text);
  if (!msg) {
    respond(responder, failure("malformed bridge message"));
    return;
  }
  Invoke call;
  call.command = std::move(msg->command);
  call.args = std::move(msg->args);
  call.responder = responder;
  // Framework commands carry a component prefix and are checked against the permission set.
  if (call.command.find('.') != std::string::npos) {
    if (!granted(*window.app, call.command, window.label)) {
      respond(responder, failure("command " + call.command + " not allowed for window " +
                                 window.label + " by the permission set"));
      return;
    }
    respond(responder, framework_command(window, call));
    return;
  }
  App& app = *window.app;
  if (!app.builder.command_handler || !app.builder.command_handler(app, call))
    respond(responder, failure("command " + call.command + " not found"));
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

std::optional<std::string> emit(App& app, std::string_view event, const nlohmann::json& payload) {
  if (app.headless) return std::nullopt;
  App* a = &app;
  on_main_thread(
      [a, ev = std::string(event), payload] { dispatch_event(*a, ev, payload, nullptr); });
  return std::nullopt;
}

}  // namespace platform
