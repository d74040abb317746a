#pragma once
// The update check: the manifest from the update endpoints, in order, against the
// running version.
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/http.h"
#include "platform/outcome.h"

namespace updater {

// The primary bucket folder with "/latest.json" appended, then the secondary address.
extern const std::array<std::string_view, 2> UPDATE_ENDPOINTS;

inline constexpr std::chrono::milliseconds CHECK_TIMEOUT = std::chrono::seconds(8);

// The client of every updater request: the library's defaults, the total deadline per
// request, the user agent, and the system's trust unless `ca_file` is given (tests).
std::variant<platform::HttpClient, std::string> updater_http_client(
    std::chrono::milliseconds timeout, const std::optional<std::filesystem::path>& ca_file);

struct CheckOptions {
  std::vector<std::string> endpoints{UPDATE_ENDPOINTS.begin(), UPDATE_ENDPOINTS.end()};
  std::chrono::milliseconds timeout = CHECK_TIMEOUT;  // per request
  std::optional<std::filesystem::path> ca_file;       // tests: trust only this
};

// Null when the first usable manifest is not newer, else the update info; when no
// endpoint gives a usable answer, the failure of the last one asked.
platform::Outcome check_update_with(const CheckOptions& options);

}  // namespace updater
