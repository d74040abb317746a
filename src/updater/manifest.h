#pragma once
// The update manifest "latest.json" and the update info offered to the page.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "updater/version.h"

namespace updater {

// The manifest's entry under "platforms" for this build's target.
#if defined(_WIN32) && defined(_M_X64)
inline constexpr std::string_view PLATFORM_KEY = "windows-x86_64";
#elif defined(__linux__) && defined(__x86_64__)
inline constexpr std::string_view PLATFORM_KEY = "linux-x86_64";
#else
#error "no update platform entry for this target"
#endif

struct UpdateInfo {
  std::string version;  // as the manifest writes it; never empty
  std::string notes;
  std::string url;  // never empty
  std::string sha256;
};

// The body as one JSON value, white space around it allowed; else the reader's error text.
std::variant<nlohmann::json, std::string> parse_manifest(std::string_view body);

// {notes, sha256, url, version}: the four members, all strings.
nlohmann::json to_json(const UpdateInfo& info);

// What one manifest says: nothing newer (neither member set), an update, or why it
// cannot be used ("invalid manifest", "manifest missing url").
struct ManifestAnswer {
  std::optional<UpdateInfo> update;
  std::optional<std::string> error;
};
ManifestAnswer read_manifest(const nlohmann::json& root, VersionTriple current,
                             std::string_view platform_key = PLATFORM_KEY);

}  // namespace updater
