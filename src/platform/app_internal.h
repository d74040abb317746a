#pragma once
// The application's inner state, shared by the platform's own units only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/main_thread.h"

namespace platform {

struct Window {
  App* app = nullptr;
  std::string label;
  GtkWidget* gtk = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* ucm = nullptr;  // the view's; held by the view
  bool keep_above = false;
};

struct Listener {
  std::string event;
  std::string window;
  std::int64_t handler = 0;
};

struct App {
  Context context;
  Builder builder;
  bool headless = true;
  std::vector<std::unique_ptr<Window>> windows;
  std::vector<Listener> listeners;
  GlobalShortcutsPtr shortcuts;
  std::vector<TrayPtr> trays;
  WebKitWebContext* web_context = nullptr;
  GThreadPool* pool = nullptr;
  int exit_code = 0;
  bool quitting = false;
};

// Web view settings for the shipped and the test build.
bool test_build();

// Windows (window.cpp): the configured ones, created once the event loop runs.
void create_start_windows(App& app);

// The page's address scheme (asset_scheme.cpp): "SCHEME://HOST", whether an address
// belongs to it, and the web context that serves the embedded assets under it.
std::string app_origin(const App& app);
bool is_app_uri(const App& app, const char* uri);
WebKitWebContext* make_web_context(App& app);

// The bridge (bridge.cpp): registers the page's message handler for `window`, and
// handles one message that the page posted.
void connect_bridge(Window& window, WebKitUserContentManager* ucm);
void handle_page_message(Window& window, const std::string& text, const Responder& responder);

// The permission set (permissions.cpp).
bool granted(const App& app, const std::string& command, const std::string& label);

// Framework commands (framework_commands.cpp), once granted.
Outcome framework_command(Window& window, const Invoke& call);

// Events (events.cpp): the listener table and delivery to the pages.
void add_listener(App& app, const Listener& listener);
void remove_listener(App& app, const Listener& listener);
void drop_listeners(App& app, const std::string& label);
void dispatch_event(App& app, const std::string& event, const nlohmann::json& payload,
                    const std::string* only_window);

}  // namespace platform
