#include "updater/version.h"

#include <limits>

namespace updater {

namespace {

std::uint32_t parse_part(std::string_view part) {
  if (part.starts_with('+')) part.remove_prefix(1);
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

VersionTriple parse_version(std::string_view text) {
  while (text.starts_with('v')) text.remove_prefix(1);
  std::uint32_t parts[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    size_t dot = text.find('.');
    parts[i] = parse_part(text.substr(0, dot));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return {parts[0], parts[1], parts[2]};
}

}  // namespace updater
