#include "platform/spawn.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

namespace {

std::string system_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

}  // namespace

std::optional<std::string> write_file_whole(const std::filesystem::path& path,
                                            std::string_view bytes, mode_t mode) {
  std::string tmp = path.native() + ".XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return system_text(errno);
  int error = 0;
  for (size_t done = 0; !error && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (!error && ::fchmod(fd, mode) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(tmp.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(tmp.c_str());
    return system_text(error);
  }
  return std::nullopt;
}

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
