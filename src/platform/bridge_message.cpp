#include "platform/bridge_message.h"

namespace platform {

std::optional<PageMessage> decode_page_message(std::string_view text) {
  bool too_deep = false;
  auto depth_guard = [&too_deep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > MAX_MESSAGE_DEPTH) too_deep = true;
    return !too_deep;
  };
  nlohmann::json msg = nlohmann::json::parse(text, depth_guard, false);
  if (too_deep || !msg.is_object()) return std::nullopt;
  auto cmd = msg.find("cmd");
  if (cmd == msg.end() || !cmd->is_string()) return std::nullopt;
  PageMessage decoded;
  decoded.command = cmd->get<std::string>();
  auto args = msg.find("args");
  decoded.args =
      args != msg.end() && args->is_object() ? std::move(*args) : nlohmann::json::object();
  return decoded;
}

}  // namespace platform
