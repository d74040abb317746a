#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/system_text.h"

namespace platform {

namespace {

// A write goes through "<name>.tmp-XXXXXX", locked by its writer until the rename.
constexpr std::string_view TEMP_INFIX = ".tmp-";
constexpr size_t TEMP_SUFFIX = 6;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A writer that was killed leaves its temporary file behind; the next write takes it away, so
// they never pile up. One that is still locked belongs to a write in progress.
void remove_stale_temporaries(const std::filesystem::path& path) {
  const std::string prefix = path.filename().native() + std::string(TEMP_INFIX);
  std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().native();
    if (name.size() != prefix.size() + TEMP_SUFFIX || !name.starts_with(prefix)) continue;
    int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, now{};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(entry.path().c_str(), &now) == 0 &&
        same_file(held, now))
      ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

// A new temporary file beside `path`, locked; -1 with errno set when none can be made.
int create_locked_temporary(const std::filesystem::path& path, std::string& tmp) {
  for (int attempt = 1;; ++attempt) {
    tmp = path.native() + std::string(TEMP_INFIX) + std::string(TEMP_SUFFIX, 'X');
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Where the file system has no locks, no leftover is ever taken away either.
    if (::flock(fd, LOCK_EX) != 0 || attempt == 8) return fd;
    // Another writer's clean-up may have taken the file between its creation and the lock.
    struct stat mine {
    }, named{};
    if (::fstat(fd, &mine) == 0 && ::lstat(tmp.c_str(), &named) == 0 && same_file(mine, named))
      return fd;
    ::close(fd);
  }
}

}  // namespace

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
  remove_stale_temporaries(path);
  std::string tmp;
  int fd = create_locked_temporary(path, tmp);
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
  // Renamed while still locked, so no clean-up takes it on the way; the data is synced, so
  // closing it afterwards cannot lose anything.
  if (!error && ::rename(tmp.c_str(), path.c_str()) != 0) error = errno;
  ::close(fd);
  if (error) {
    ::unlink(tmp.c_str());
    return system_text(error);
  }
  return std::nullopt;
}

}  // namespace platform
