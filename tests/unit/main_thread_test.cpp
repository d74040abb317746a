#include "platform/main_thread.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Seen {
  std::atomic<int> runs{0};
  std::thread::id thread;
};

// Posts from a worker thread, which then ends, and says whether the callback had
// already run by then (it must not: it runs only where the main context is iterated).
bool post_from_worker(Seen& seen, GMainLoop* quit = nullptr) {
  bool ran_on_worker = false;
  std::thread worker([&] {
    platform::on_main_thread([&seen, quit] {
      seen.thread = std::this_thread::get_id();
      ++seen.runs;
      if (quit) g_main_loop_quit(quit);
    });
    ran_on_worker = !quit && seen.runs > 0;
  });
  worker.join();
  return ran_on_worker;
}

void iterate_until_run(const Seen& seen) {
  for (int i = 0; i < 100 && seen.runs == 0; ++i) g_main_context_iteration(nullptr, FALSE);
}

TEST(MainThread, WorkPostedFromAWorkerRunsOnTheMainThreadInEveryState) {
  platform::mark_main_thread();
  EXPECT_TRUE(platform::is_main_thread());
  const std::thread::id main = std::this_thread::get_id();

  {
    SCOPED_TRACE("before the loop runs");
    Seen seen;
    EXPECT_FALSE(post_from_worker(seen));
    iterate_until_run(seen);
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.thread, main);
  }
  {
    SCOPED_TRACE("while the loop runs");
    Seen seen;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* args = static_cast<std::pair<Seen*, GMainLoop*>*>(data);
          post_from_worker(*args->first, args->second);
          delete args;
          return G_SOURCE_REMOVE;
        },
        new std::pair<Seen*, GMainLoop*>(&seen, loop));
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.thread, main);
  }
  {
    SCOPED_TRACE("after the loop has returned, while a worker still finishes");
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_idle_add(
        [](gpointer l) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(l));
          return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    Seen seen;
    EXPECT_FALSE(post_from_worker(seen));
    EXPECT_EQ(seen.runs, 0);
    iterate_until_run(seen);
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.thread, main);
  }
  bool on_worker = true;
  std::thread([&] { on_worker = platform::is_main_thread(); }).join();
  EXPECT_FALSE(on_worker);
}

}  // namespace
