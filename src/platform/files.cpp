#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/system_text.h"

namespace platform {

bool replaceable_or_missing(const std::filesystem::path& file, mode_t& mode) {
  int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  bool known = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (known) mode = st.st_mode & 07777;
  return known && (st.st_mode & 0222) != 0;
}

std::optional<std::string> read_file_whole(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

std::filesystem::path write_target(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  fs::path at = path;
  for (int hops = 0; hops < 40; ++hops) {  // the system's own limit on a chain of links
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
    // Only the user's own links are followed: one planted by someone else in a shared
    // folder is replaced, as the system itself refuses to follow it there.
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return path;
    fs::path next = fs::read_symlink(at, ec);
    if (ec) return path;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return path;  // a loop: writing to it fails as it would have
}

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

}  // namespace platform
