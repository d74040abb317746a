// Building and running the application: the event loop, components, process control,
// the worker pool and folders.
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/app_internal.h"
#include "platform/freed_memory.h"

namespace platform {

void AppDeleter::operator()(App* app) const { delete app; }

Builder default_builder() { return Builder{}; }
void add_process_component(Builder& b) { b.process_component = true; }
void add_global_shortcut_component(Builder& b, GlobalShortcutHandler h) { b.shortcut_handler = h; }
void set_setup_hook(Builder& b, SetupHook hook) { b.setup = std::move(hook); }
void set_command_handler(Builder& b, CommandHandler h) { b.command_handler = std::move(h); }

AppPtr create_headless_app(Context context) {
  AppPtr app(new App);
  app->context = std::move(context);
  return app;
}

namespace {

gboolean first_ready(gpointer data) {
  App& app = *static_cast<App*>(data);
  create_start_windows(app);
  if (app.builder.setup) app.builder.setup(app);
  return G_SOURCE_REMOVE;
}

void run_task(gpointer data, gpointer) {
  std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
  (*task)();
  task.reset();
  return_freed_memory();
}

}  // namespace

RunResult build_and_run(Builder builder, Context context) {
  // The application lives until the process ends: workers may still hold it.
  App* app = new App;
  app->context = std::move(context);
  app->builder = std::move(builder);
  app->headless = false;
  mark_main_thread();
  // Global keys are X11 grabs, so under Wayland the window runs through XWayland.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return {101, "cannot open the display"};
  GError* err = nullptr;
  app->pool = g_thread_pool_new(run_task, nullptr, 4, FALSE, &err);
  if (!app->pool) {
    std::string text = err ? err->message : "cannot start the worker pool";
    g_clear_error(&err);
    return {101, text};
  }
  if (app->builder.shortcut_handler) {
    std::string error;
    auto handler = *app->builder.shortcut_handler;
    app->shortcuts = shortcuts_create(
        [app, handler](const Shortcut& s, ShortcutState st) { handler(*app, s, st); }, error);
    if (!app->shortcuts) return {101, "global shortcut component: " + error};
  }
  g_idle_add_full(G_PRIORITY_HIGH, first_ready, app, nullptr);
  gtk_main();
  return {app->exit_code, std::nullopt};
}

std::optional<std::string> run_on_thread(const char* name, std::size_t stack_bytes,
                                         const std::function<void()>& job) {
  struct Start {
    const char* name;
    const std::function<void()>* job;
  } start{name, &job};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread{};
  if (rc == 0) {
    rc = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
          auto* s = static_cast<Start*>(p);
          char short_name[16] = {};
          std::strncpy(short_name, s->name, sizeof short_name - 1);
          pthread_setname_np(pthread_self(), short_name);
          (*s->job)();
          return nullptr;
        },
        &start);
  }
  pthread_attr_destroy(&attr);
  if (rc != 0) return std::string(std::strerror(rc));
  pthread_join(thread, nullptr);
  return std::nullopt;
}

GlobalShortcuts* global_shortcuts(App& app) { return app.shortcuts.get(); }

std::optional<std::string> add_tray(App& app, TrayConfig config) {
  if (app.headless) return std::string("no display for a tray icon");
  std::string error;
  TrayPtr tray = tray_create(std::move(config), error);
  if (!tray) return error.empty() ? std::string("the tray icon cannot be built") : error;
  app.trays.push_back(std::move(tray));
  return std::nullopt;
}

const std::optional<Icon>& default_window_icon(App& app) { return app.context.default_icon; }

void request_exit(App& app, int code) {
  app.exit_code = code;
  if (app.headless || app.quitting) return;
  app.quitting = true;
  gtk_main_quit();
}

void exit_process(int code) {
  std::fflush(nullptr);
  _exit(code);
}

void spawn_task(App& app, std::function<void()> task) {
  if (!app.pool) {
    task();
    return;
  }
  g_thread_pool_push(app.pool, new std::function<void()>(std::move(task)), nullptr);
}

namespace {

// $HOME, else the home folder the user database gives.
std::optional<std::filesystem::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir == '/') {
    return found->pw_dir;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> app_data_dir(App& app) {
  // Read afresh each time (GLib's own answer is fixed at first use).
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (auto home = home_dir()) {
    base = *home / ".config";
  } else {
    return std::nullopt;
  }
  if (app.context.identifier.empty()) return std::nullopt;
  return base / app.context.identifier;
}

// The user's own temporary folder, as other systems give each user one: the session's
// private runtime folder when it has one, since a fixed name in the shared /tmp can be
// taken by another user first.
std::filesystem::path temp_dir() {
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') {
    struct stat st {};
    if (::stat(run, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 077) == 0) {
      return run;
    }
  }
  return g_get_tmp_dir();
}

std::optional<std::filesystem::path> current_exe(std::string* error) {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    if (error) *error = ec.message();
    return std::nullopt;
  }
  // After the file was deleted or replaced the link still names the old path; that path
  // is then no longer the running program.
  struct stat running {
  }, named{};
  if (::stat("/proc/self/exe", &running) != 0 || ::stat(p.c_str(), &named) != 0 ||
      running.st_dev != named.st_dev || running.st_ino != named.st_ino) {
    if (error) *error = "the running executable is no longer at " + p.string();
    return std::nullopt;
  }
  return p;
}

}  // namespace platform
