// What the page's bridge posts, as the host reads it before any command runs.
#include "platform/bridge_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives depth arrays inside one another, so nested(2) is "[[]]".
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Depth is counted over the whole message. nested(510) sits inside the message object and the args
// object, so the deepest accepted case has 512 levels. nested(600) under "junk" makes 601 and is
// refused, although no command would look at that member.
TEST(BridgeMessage, DecodesCommandsAndRefusesWhatIsNoCommand) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> command;  // nothing: malformed
    // Left null for malformed texts, where the loop moves on before comparing it.
    nlohmann::json args;
  } cases[] = {
      {"command with arguments",
       R"({"cmd":"set_panic_key","args":{"key":"Alt+Q"}})",
       "set_panic_key",
       {{"key", "Alt+Q"}}},
      {"no arguments", R"({"cmd":"hide_window"})", "hide_window", nlohmann::json::object()},
      {"arguments not an object", R"({"cmd":"hide_window","args":[1]})", "hide_window",
       nlohmann::json::object()},
      {"not JSON", "hello", std::nullopt, {}},
      {"two values", R"({"cmd":"a"} {})", std::nullopt, {}},
      {"not an object", R"(["get_settings"])", std::nullopt, {}},
      {"command not a string", R"({"cmd":5})", std::nullopt, {}},
      {"no command", R"({"args":{}})", std::nullopt, {}},
      {"arguments as deep as allowed",
       R"({"cmd":"x","args":{"a":)" + nested(510) + "}}",
       "x",
       {{"a", nlohmann::json::parse(nested(510))}}},
      // Copying or answering with a document this deep would overflow the host's stack.
      {"arguments too deep",
       R"({"cmd":"x","args":{"a":)" + nested(1000000) + "}}",
       std::nullopt,
       {}},
      {"too deep where nothing reads it",
       R"({"cmd":"x","junk":)" + nested(600) + "}",
       std::nullopt,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto msg = platform::decode_page_message(c.text);
    // Both sides must agree on whether there is a message before either is dereferenced. A
    // mismatch ends the whole test, so the cases after it do not run.
    ASSERT_EQ(msg.has_value(), c.command.has_value());
    if (!msg) continue;
    EXPECT_EQ(msg->command, *c.command);
    EXPECT_EQ(msg->args, c.args);
  }
}

}  // namespace
