#pragma once
// The update install: download, size and checksum, the new executable beside the
// running one, the swap script started, then the process ends.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app.h"

namespace updater {

inline constexpr std::chrono::milliseconds INSTALL_TIMEOUT = std::chrono::seconds(300);
inline constexpr std::size_t MIN_DOWNLOAD_BYTES = 1'000'000;
inline constexpr std::chrono::milliseconds RESTART_DELAY{250};

struct InstallOptions {
  std::chrono::milliseconds timeout = INSTALL_TIMEOUT;
  std::optional<std::filesystem::path> ca_file;   // tests: trust only this
  std::optional<std::filesystem::path> exe;       // else the running executable
  std::optional<std::filesystem::path> temp_dir;  // else the system's temporary folder
};

// Same length, and equal once A-Z are mapped to a-z in both; nothing is trimmed. An empty
// `computed` (the digest failed) never matches.
bool checksum_matches(std::string_view computed, std::string_view expected);

// The downloaded body once it passed the size floor and the checksum, or the failure.
struct Download {
  std::string body;
  std::optional<std::string> error;
};
Download download_update(const std::string& url, const std::string& sha256,
                         const InstallOptions& options);

struct UpdatePaths {
  std::filesystem::path cur;     // the running executable
  std::filesystem::path next;    // CUR + ".new"
  std::filesystem::path old;     // CUR + ".old"
  std::filesystem::path script;  // the update script in the temporary folder
};
UpdatePaths update_paths(const std::filesystem::path& cur, const std::filesystem::path& temp_dir);

// Writes NEW and the script, then starts the script. The failure text, if any.
std::optional<std::string> stage_update(const std::string& body, const InstallOptions& options);

// install_update with the given options: returns only failures.
platform::Outcome install_update_with(platform::App& app, const std::string& url,
                                      const std::string& sha256, const InstallOptions& options);

}  // namespace updater
