#pragma once
// The application's inner state, shared by the platform's own units only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"

namespace platform {

struct Window {
  App* app = nullptr;
  std::string label;
  GtkWidget* gtk = nullptr;
  WebKitWebView* view = nullptr;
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

// Creates the configured windows (window.cpp) once the event loop runs.
void create_start_windows(App& app);
// Handles a message that the page's bridge posted (window.cpp).
void handle_page_message(Window& window, const std::string& text, const Responder& responder);
// Runs `fn` on the main loop's thread, at once when already there.
void on_main_thread(std::function<void()> fn);
// Web view settings for the shipped and the test build.
bool test_build();

}  // namespace platform
