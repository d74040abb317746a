#include "platform/spawn.h"

#include <glib.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_text.h"

namespace platform {

std::optional<std::string> spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return system_text(EINVAL);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the program from an intermediate
  // child that ends at once, so nothing here has to wait for it. Descriptors above the
  // standard three are closed in the child.
  auto flags = static_cast<GSpawnFlags>(G_SPAWN_STDIN_FROM_DEV_NULL | G_SPAWN_STDOUT_TO_DEV_NULL |
                                        G_SPAWN_STDERR_TO_DEV_NULL);
  GError* error = nullptr;
  gboolean started = g_spawn_async(
      nullptr, args.data(), nullptr, flags, [](gpointer) { ::setsid(); }, nullptr, nullptr, &error);
  if (started) return std::nullopt;
  std::string text = error ? error->message : "the process could not be started";
  g_clear_error(&error);
  return text;
}

}  // namespace platform
