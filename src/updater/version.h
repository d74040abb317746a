#pragma once
#include <compare>
#include <cstdint>
#include <string_view>

namespace updater {

// The application's version; the same text as the application context's version.
inline constexpr std::string_view CURRENT_VERSION = NUBRIK_VERSION;

struct VersionTriple {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;
  auto operator<=>(const VersionTriple&) const = default;
};

// Leading lower-case "v"s dropped, then the first three dot-separated parts as unsigned
// 32-bit numbers (an optional "+", then digits only); a part that is missing or not such
// a number counts as 0. Never fails.
VersionTriple parse_version(std::string_view text);

}  // namespace updater
