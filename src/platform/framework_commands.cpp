// The framework's own commands that the page may call (once the permission set allows
// them): events, the process component, application data and window queries.
#include "platform/app_internal.h"
#include "platform/spawn.h"

namespace platform {

namespace {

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
    // GTK gives null for a window that has no title set; the page gets an empty string.
    const char* t = gtk_window_get_title(win);
    return success(std::string(t ? t : ""));
  }
  if (what == "window.inner_size") {
    // GTK allocations are in logical pixels, the answer in device pixels: a view of 800 by 600 at
    // scale 2 gives 1600 by 1200. The size is that of the web view, not of the window around it.
    int scale = gtk_widget_get_scale_factor(w.gtk);
    return success({{"width", gtk_widget_get_allocated_width(GTK_WIDGET(w.view)) * scale},
                    {"height", gtk_widget_get_allocated_height(GTK_WIDGET(w.view)) * scale}});
  }
  if (what == "window.scale_factor") return success(gtk_widget_get_scale_factor(w.gtk));
  return failure("command " + what + " is not supported on this platform");
}

}  // namespace

// Answers one call from the page of window `w`. Branches are tried in order, and a name that none
// of them takes ends as a failure text, so a new command must stand before the last return.
Outcome framework_command(Window& w, const Invoke& call) {
  App& app = *w.app;
  const std::string& c = call.command;
  const nlohmann::json& a = call.args;
  // The event name from the arguments; an empty or non-string one counts as missing.
  auto event_name = [&]() -> std::optional<std::string> {
    if (a.contains("event") && a["event"].is_string() && !a["event"].get<std::string>().empty())
      return a["event"].get<std::string>();
    return std::nullopt;
  };
  if (c == "event.listen" || c == "event.unlisten") {
    auto ev = event_name();
    if (!ev || !a.contains("handler") || !a["handler"].is_number_integer())
      return failure("invalid args for command `" + c + "`: expected an event name and a handler");
    // The label is that of the calling window, so a page can add or remove listeners only for
    // itself. The handler number goes back to the page as the result, also when unlisten found
    // nothing to remove.
    Listener listener{*ev, w.label, a["handler"].get<std::int64_t>()};
    if (c == "event.listen") {
      add_listener(app, listener);
    } else {
      remove_listener(app, listener);
    }
    return success(listener.handler);
  }
  if (c == "event.emit" || c == "event.emit_to") {
    auto ev = event_name();
    if (!ev) return failure("invalid args for command `" + c + "`: expected an event name");
    // A missing payload is delivered as JSON null.
    nlohmann::json payload = a.contains("payload") ? a["payload"] : nlohmann::json();
    std::string target =
        a.contains("target") && a["target"].is_string() ? a["target"].get<std::string>() : "";
    // A null pointer here means listeners in every window; only emit_to narrows it to one label.
    dispatch_event(app, *ev, payload, c == "event.emit_to" ? &target : nullptr);
    return success();
  }
  // Stands before the process commands below, so none of them runs without the component.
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
    // The new process is started before this one is asked to exit: if the start fails, the page
    // gets the error and the application keeps running.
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
  // An unknown name with this prefix gets its failure text from window_query.
  if (c.starts_with("window.")) return window_query(w, c);
  return failure("command " + c + " is not supported on this platform");
}

}  // namespace platform
