#include "platform/main_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace platform {

namespace {
std::atomic<std::thread::id> main_thread_id{};
}

void mark_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool is_main_thread() { return main_thread_id.load() == std::this_thread::get_id(); }

void on_main_thread(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  // A source of its own rather than g_main_context_invoke(), which runs the function at
  // once on the calling thread whenever that thread can take the context.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace platform
