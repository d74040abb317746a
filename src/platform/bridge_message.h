#pragma once
// The messages that the page's bridge posts: {"cmd": name, "args": object}.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct PageMessage {
  std::string command;
  nlohmann::json args;  // always an object; a missing or non-object "args" counts as {}
};

// Deeper documents are refused: copying, comparing or writing one out recurses once per
// level, and a page could post one deep enough to overflow the stack.
inline constexpr int MAX_MESSAGE_DEPTH = 512;

// The command and arguments of a posted text; nothing when it is not one JSON object with a
// string "cmd" (the caller answers "malformed bridge message").
std::optional<PageMessage> decode_page_message(std::string_view text);

}  // namespace platform
