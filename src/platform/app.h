#pragma once
// The desktop web-view application framework: builder, windows by label, the page's
// asset protocol and script bridge, events, process control, folders and a task pool.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/icon.h"
#include "platform/outcome.h"
#include "platform/shortcut.h"
#include "platform/tray.h"

namespace platform {

struct App;  // the running application; handed to every hook and handler

// --- the application context ------------------------------------------------------

struct WindowConfig {
  std::string label;
  std::string url;  // a page address of the embedded assets, for example "index.html"
  std::string title;
  int width = 800;  // logical pixels of the client area
  int height = 600;
  bool resizable = true;
  bool transparent = false;
  bool visible = true;
  bool focused = true;
  bool decorations = true;
  bool always_on_top = false;
  bool create_at_start = true;
};

struct EmbeddedAsset {
  std::string_view path;                // with a leading slash
  std::span<const unsigned char> data;  // Brotli-compressed
};

struct Permission {
  std::string command;  // a framework command, for example "event.listen"
  std::string window;   // the window label it is granted to
};

// How the page and the host find each other; every name is the application's own.
struct PageBridge {
  std::string scheme;  // the page's address: SCHEME://HOST/PATH
  std::string host;
  std::string handler;       // the script message handler the bridge posts to
  std::string event_global;  // the page global through which the host delivers events
};

// Environment variables that only the test build reads.
struct TestVariables {
  std::string init_script;            // a script injected after the bridge scripts
  std::string hardware_acceleration;  // "1" forces the accelerated compositor, else off
};

struct Context {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::optional<Icon> default_icon;
  PageBridge bridge;
  TestVariables test_variables;
  std::vector<std::string> init_scripts;  // injected at document start, in order
  std::vector<Permission> permissions;    // framework commands the page may call
  std::span<const EmbeddedAsset> assets;
};

// Resolves a requested page path to an asset: the path, then path + ".html", then
// path + "/index.html", then "index.html"; an empty path means "index.html".
const EmbeddedAsset* find_asset(std::span<const EmbeddedAsset> assets, std::string_view path);
// Decompresses an asset's stored bytes; empty on corrupt data.
std::optional<std::string> decompress_asset(const EmbeddedAsset& asset);

// --- commands from the page ---------------------------------------------------------

// The means of answering one call. Copyable; may be answered from any thread, once.
struct Responder {
  std::shared_ptr<struct ReplyState> state;
};
void respond(const Responder& responder, const Outcome& outcome);
// A responder that hands the outcome to `deliver` (called at most once).
Responder make_responder(std::function<void(const Outcome&)> deliver);

struct Invoke {
  std::string command;
  nlohmann::json args;  // always an object
  Responder responder;
};

// The framework's argument reading: the named member converted to the handler's type;
// on a missing member or another JSON type the call is rejected and nothing is returned.
std::optional<std::string> arg_string(const Invoke& call, std::string_view name);
std::optional<bool> arg_bool(const Invoke& call, std::string_view name);

// Returns true when the call was taken; false leaves the framework's not-found rejection.
using CommandHandler = std::function<bool(App&, Invoke&)>;
using SetupHook = std::function<void(App&)>;
using GlobalShortcutHandler = std::function<void(App&, const Shortcut&, ShortcutState)>;

// --- building and running ---------------------------------------------------------

struct Builder {
  bool process_component = false;
  std::optional<GlobalShortcutHandler> shortcut_handler;
  SetupHook setup;
  CommandHandler command_handler;
};

Builder default_builder();
void add_process_component(Builder& builder);
void add_global_shortcut_component(Builder& builder, GlobalShortcutHandler handler);
void set_setup_hook(Builder& builder, SetupHook hook);
void set_command_handler(Builder& builder, CommandHandler handler);

// Builds the application and runs the event loop until exit. Returns the exit code, or
// an error text when building or running fails.
struct RunResult {
  int exit_code = 0;
  std::optional<std::string> error;
};
RunResult build_and_run(Builder builder, Context context);

// An application that is built but never run: no display, no windows, no components.
// For tests and tools.
struct AppDeleter {
  void operator()(App* app) const;
};
using AppPtr = std::unique_ptr<App, AppDeleter>;
AppPtr create_headless_app(Context context);

// Runs `job` on a new thread with the given stack size and waits for it; an error text
// when the thread cannot be started.
std::optional<std::string> run_on_thread(const char* name, std::size_t stack_bytes,
                                         const std::function<void()>& job);

// --- windows ---------------------------------------------------------------------

struct Window;  // a window with its web view, owned by the application
Window* window_by_label(App& app, std::string_view label);
std::optional<bool> window_is_visible(Window& window);
std::optional<std::string> window_show(Window& window);
std::optional<std::string> window_hide(Window& window);
std::optional<std::string> window_set_focus(Window& window);
std::optional<std::string> window_set_title(Window& window, const std::string& title);
std::optional<std::string> window_set_always_on_top(Window& window, bool on_top);

// --- events, components, process ------------------------------------------------

// Sends an event to every page listener of that name.
std::optional<std::string> emit(App& app, std::string_view event, const nlohmann::json& payload);
// The global-shortcut component's registry; null when the component was not added.
GlobalShortcuts* global_shortcuts(App& app);
// Keeps a tray icon until the application ends; an error text when it cannot be built.
std::optional<std::string> add_tray(App& app, TrayConfig config);
const std::optional<Icon>& default_window_icon(App& app);
// Ends the event loop; the process then exits with `code`.
void request_exit(App& app, int code);
// Ends the process at once, from any thread.
[[noreturn]] void exit_process(int code);

// --- tasks and folders ------------------------------------------------------------

// Runs `task` on the worker pool.
void spawn_task(App& app, std::function<void()> task);
// $XDG_CONFIG_HOME (or ~/.config) joined with the application identifier.
std::optional<std::filesystem::path> app_data_dir(App& app);
// The user's own temporary folder: $XDG_RUNTIME_DIR when private to the user, else
// $TMPDIR or /tmp.
std::filesystem::path temp_dir();
// The path of the running executable; the system's error text in `error` when unknown.
std::optional<std::filesystem::path> current_exe(std::string* error = nullptr);

}  // namespace platform
