// Changes the settings the way every setter does (read the file, set a key, write it back),
// COUNT times, in the settings folder under CONFIG_HOME; each document carries its number
// in "n". Says "ready" before the first write and the writes per second at the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/settings.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: settings_writer CONFIG_HOME COUNT\n");
    return 2;
  }
  ::setenv("XDG_CONFIG_HOME", argv[1], 1);
  platform::Context context;
  context.identifier = "com.orvane.zuvobin";
  platform::AppPtr app = platform::create_headless_app(context);
  const long count = std::atol(argv[2]);
  // Large enough that writing it out is more than one small step.
  const std::string notes(16384, 'x');
  std::puts("ready");  // a test that kills the writer aims at its writes, not its start
  std::fflush(stdout);
  auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < count; ++i) {
    host::Settings s = host::load_settings(*app);
    long n =
        s.is_object() && s.contains("n") && s["n"].is_number_integer() ? s["n"].get<long>() : 0;
    host::set_setting(s, "n", n + 1);
    host::set_setting(s, "start_minimized", (n + 1) % 2 == 0);
    host::set_setting(s, "notes", notes);
    host::save_settings(*app, s);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%ld writes in %.3f s: %.0f writes/s\n", count, seconds, count / seconds);
  return 0;
}
