#pragma once
#include <nlohmann/json.hpp>
#include <string_view>

namespace json {

// The JSON value of `text`, or a discarded value when it is no JSON or nests deeper than
// `max_depth`: copying, comparing or writing a value back recurses once per level, so a
// deeper one counts as unreadable rather than overflowing the stack later.
inline nlohmann::json parse_within_depth(std::string_view text, int max_depth) {
  bool too_deep = false;
  auto guard = [&too_deep, max_depth](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > max_depth) too_deep = true;
    return !too_deep;
  };
  nlohmann::json value = nlohmann::json::parse(text, guard, false);
  return too_deep ? nlohmann::json(nlohmann::json::value_t::discarded) : value;
}

}  // namespace json
