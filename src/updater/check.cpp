#include "updater/check.h"

#include <variant>

#include "updater/manifest.h"
#include "updater/update_tasks.h"
#include "updater/version.h"

namespace updater {

const std::array<std::string_view, 2> UPDATE_ENDPOINTS = {
    NUBRIK_UPDATE_PRIMARY "/latest.json",
    NUBRIK_UPDATE_SECONDARY,
};

std::variant<platform::HttpClient, std::string> updater_http_client(
    std::chrono::milliseconds timeout, const std::optional<std::filesystem::path>& ca_file) {
  platform::HttpClientBuilder builder;
  builder.timeout = timeout;
  builder.ca_file = ca_file;
  builder.user_agent = "Nubrik-Updater";
  return platform::build_http_client(std::move(builder));
}

platform::Outcome check_update_with(const CheckOptions& options) {
  auto built = updater_http_client(options.timeout, options.ca_file);
  if (auto* error = std::get_if<std::string>(&built)) return platform::failure(*error);
  auto& client = std::get<platform::HttpClient>(built);

  const VersionTriple current = parse_version(CURRENT_VERSION);
  std::string last_error = "no endpoint reachable";
  for (const std::string& endpoint : options.endpoints) {
    auto got = platform::http_get(client, endpoint, {{"Cache-Control", "no-cache"}});
    if (auto* error = std::get_if<std::string>(&got)) {
      last_error = *error;
      continue;
    }
    auto& response = std::get<platform::HttpResponse>(got);
    if (response.status < 200 || response.status > 299) {
      last_error = "HTTP " + platform::http_status_text(response.status);
      continue;
    }
    if (response.body_error) {
      last_error = *response.body_error;
      continue;
    }
    auto parsed = parse_manifest(response.body);
    if (auto* error = std::get_if<std::string>(&parsed)) {
      last_error = *error;
      continue;
    }
    ManifestAnswer answer = read_manifest(std::get<nlohmann::json>(parsed), current);
    if (answer.error) {
      last_error = *answer.error;
      continue;
    }
    if (!answer.update) return platform::success(nullptr);
    return platform::success(to_json(*answer.update));
  }
  return platform::failure(last_error);
}

platform::Outcome check_update() { return check_update_with({}); }

}  // namespace updater
