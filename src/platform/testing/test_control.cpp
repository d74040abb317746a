/*
 * Ties standard input and output to a web view through the GLib main loop. A watch on descriptor 0
 * hands over one line per call, the script is started without waiting, and its completion callback
 * prints the answer. Several scripts can be in flight, so replies may come in another order than
 * the requests, and the id pairs them.
 */
#include "platform/testing/test_control.h"

#include <cstdio>
#include <iostream>

#include "platform/app_internal.h"

namespace platform {

// Linked in, this strong definition replaces the weak one in window.cpp, which turns on the test
// variables and console output there.
bool test_build() { return true; }

namespace testing {

namespace {

void print_reply(const nlohmann::json& reply) {
  // Invalid UTF-8 is replaced, since a strict dump would throw.
  std::string line =
      "@@reply " + reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

struct Request {
  App* app;
  long id;
};

void on_js_done(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the request allocated in on_stdin, so both outcomes free it.
  std::unique_ptr<Request> req(static_cast<Request*>(data));
  GError* err = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &err);
  nlohmann::json reply = {{"id", req->id}};
  if (!value) {
    reply["ok"] = false;
    reply["error"] = err ? err->message : "unknown error";
    g_clear_error(&err);
  } else {
    // Undefined has no JSON form and is reported as null.
    char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
    reply["ok"] = true;
    reply["value"] = json ? nlohmann::json::parse(json, nullptr, false) : nlohmann::json();
    g_free(json);
    g_object_unref(value);
  }
  print_reply(reply);
}

gboolean on_stdin(GIOChannel* channel, GIOCondition cond, gpointer data) {
  App& app = *static_cast<App*>(data);
  if (cond & (G_IO_HUP | G_IO_ERR)) return G_SOURCE_REMOVE;
  char* line = nullptr;
  gsize len = 0;
  GIOStatus st = g_io_channel_read_line(channel, &line, &len, nullptr, nullptr);
  if (st == G_IO_STATUS_EOF) return G_SOURCE_REMOVE;
  if (st != G_IO_STATUS_NORMAL || !line) return G_SOURCE_CONTINUE;
  // Malformed input gives a discarded value instead of an exception; it is no object, so the line
  // is dropped without a reply.
  nlohmann::json msg = nlohmann::json::parse(line, nullptr, false);
  g_free(line);
  if (!msg.is_object() || !msg.contains("js")) return G_SOURCE_CONTINUE;
  long id = msg.value("id", 0L);
  // The first window of the configuration.
  Window* w =
      app.context.windows.empty() ? nullptr : window_by_label(app, app.context.windows[0].label);
  if (!w) {
    print_reply({{"id", id}, {"ok", false}, {"error", "no main window"}});
    return G_SOURCE_CONTINUE;
  }
  std::string body = msg["js"].get<std::string>();
  webkit_web_view_call_async_javascript_function(w->view, body.c_str(), -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_js_done,
                                                 new Request{&app, id});
  return G_SOURCE_CONTINUE;
}

}  // namespace

void attach_test_control(App& app) {
  GIOChannel* in = g_io_channel_unix_new(0);
  g_io_add_watch(in, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, &app);
  // The watch keeps its own reference to the channel.
  g_io_channel_unref(in);
  std::fputs("@@ready\n", stdout);
  std::fflush(stdout);
}

}  // namespace testing
}  // namespace platform
