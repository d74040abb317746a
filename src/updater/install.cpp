#include "updater/install.h"

#include <thread>
#include <variant>

#include "platform/digest.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/spawn.h"
#include "updater/check.h"
#include "updater/executable_check.h"
#include "updater/swap_script.h"
#include "updater/update_tasks.h"

namespace updater {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr const char* SCRIPT_NAME = "nubrik_update.cmd";
#else
constexpr const char* SCRIPT_NAME = "nubrik_update.sh";
#endif

// The path as the script's text. POSIX paths are bytes and stay exactly as they are.
std::string path_text(const fs::path& p) {
#ifdef _WIN32
  std::u8string text = p.u8string();
  return std::string(text.begin(), text.end());
#else
  return p.native();
#endif
}

std::string script_text(const UpdatePaths& p) {
#ifdef _WIN32
  return windows_update_script(path_text(p.old), path_text(p.cur), path_text(p.next));
#else
  return posix_update_script(path_text(p.old), path_text(p.cur), path_text(p.next));
#endif
}

std::vector<std::string> script_command(const fs::path& script) {
#ifdef _WIN32
  return {"cmd", "/C", path_text(script)};
#else
  // "--": a temporary folder named like an option stays a path.
  return {"/bin/sh", "--", path_text(script)};
#endif
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// NEW replaces CUR, so it takes CUR's permissions, and it must be executable.
mode_t new_file_mode(const fs::path& cur) {
  std::error_code ec;
  fs::perms perms = fs::status(cur, ec).permissions();
  if (ec || perms == fs::perms::unknown) perms = fs::perms(0755);
  return static_cast<mode_t>((perms & fs::perms::all) | fs::perms::owner_exec);
}

}  // namespace

bool checksum_matches(std::string_view computed, std::string_view expected) {
  // An empty digest is one that could not be computed; with an empty checksum it would
  // otherwise pass an unverified download.
  if (computed.empty() || computed.size() != expected.size()) return false;
  for (size_t i = 0; i < computed.size(); ++i) {
    if (lower(computed[i]) != lower(expected[i])) return false;
  }
  return true;
}

Download download_update(const std::string& url, const std::string& sha256,
                         const InstallOptions& options) {
  auto built = updater_http_client(options.timeout, options.ca_file);
  if (auto* error = std::get_if<std::string>(&built)) return {{}, *error};
  // The digest is taken beside the download, so it is ready once the last piece is in.
  platform::Sha256Thread digest = platform::sha256_thread_begin();
  auto got = platform::http_get(
      std::get<platform::HttpClient>(built), url, {},
      [&](std::string_view piece) { platform::sha256_thread_add(digest, piece); });
  if (auto* error = std::get_if<std::string>(&got)) return {{}, "download failed: " + *error};
  auto& response = std::get<platform::HttpResponse>(got);
  if (response.status < 200 || response.status > 299) {
    return {{}, "download HTTP " + platform::http_status_text(response.status)};
  }
  if (response.body_error) return {{}, "read failed: " + *response.body_error};
  if (response.body.size() < MIN_DOWNLOAD_BYTES) return {{}, "downloaded file is too small"};
  if (!checksum_matches(platform::sha256_thread_finish(digest), sha256)) {
    return {{}, "checksum mismatch"};
  }
  return {std::move(response.body), std::nullopt};
}

UpdatePaths update_paths(const fs::path& cur, const fs::path& temp_dir) {
  UpdatePaths p;
  p.cur = cur;
  p.next = fs::path(cur.native() + fs::path(".new").native());
  p.old = fs::path(cur.native() + fs::path(".old").native());
  p.script = temp_dir / SCRIPT_NAME;
  return p;
}

std::optional<std::string> stage_update(const std::string& body, const InstallOptions& options) {
  std::string exe_error;
  std::optional<fs::path> cur = options.exe ? options.exe : platform::current_exe(&exe_error);
  if (!cur) return exe_error;
  UpdatePaths paths =
      update_paths(*cur, options.temp_dir ? *options.temp_dir : platform::temp_dir());
  if (auto error = platform::write_file_whole(paths.next, body, new_file_mode(paths.cur))) {
    return "write new file failed: " + *error;
  }
  if (auto error = platform::write_file_whole(paths.script, script_text(paths), 0700)) {
    return error;
  }
  return platform::spawn_detached(script_command(paths.script));
}

platform::Outcome install_update_with(platform::App& app, const std::string& url,
                                      const std::string& sha256, const InstallOptions& options) {
  Download download = download_update(url, sha256, options);
  if (download.error) return platform::failure(*download.error);
  if (auto error = check_executable(download.body)) return platform::failure(*error);
  if (auto error = stage_update(download.body, options)) return platform::failure(*error);
  platform::emit(app, "zuvo-restarting", nullptr);
  std::this_thread::sleep_for(RESTART_DELAY);
  platform::exit_process(0);
}

platform::Outcome install_update(platform::App& app, const std::string& url,
                                 const std::string& sha256) {
  return install_update_with(app, url, sha256, {});
}

}  // namespace updater
