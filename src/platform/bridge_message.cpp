/*
 * Decodes a posted text by checking each JSON type before reading it, so a wrong shape yields
 * nothing or empty arguments rather than a type error.
 */
#include "platform/bridge_message.h"

#include "json/depth.h"

namespace platform {

std::optional<PageMessage> decode_page_message(std::string_view text) {
  nlohmann::json msg = json::parse_within_depth(text, MAX_MESSAGE_DEPTH);
  if (!msg.is_object()) return std::nullopt;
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
