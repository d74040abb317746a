// Messages posted by the page: a decoded message sends again to the same call, and the
// framework's argument reading answers a call it refuses exactly once.
#include <cstdint>
#include <string_view>

#include "check.h"
#include "platform/app.h"
#include "platform/bridge_message.h"

namespace {

// Reads one argument the way the command handlers do and counts the answers it gave.
template <class Read>
void read_argument(const platform::PageMessage& msg, const char* name, Read read) {
  int answers = 0;
  bool refused = false;
  platform::Invoke call{msg.command, msg.args,
                        platform::make_responder([&](const platform::Outcome& o) {
                          ++answers;
                          refused = !o.ok && !o.error.empty();
                        })};
  auto value = read(call, name);
  if (value) {
    FUZZ_CHECK(answers == 0, "a taken argument leaves the answer to the handler");
    FUZZ_CHECK(msg.args.at(name) == *value, "the argument is taken as it was sent");
  } else {
    FUZZ_CHECK(answers == 1 && refused, "a refused argument is answered once, with a text");
  }
  platform::respond(call.responder, platform::success());
  platform::respond(call.responder, platform::success());
  FUZZ_CHECK(answers == 1, "a call is answered exactly once");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<platform::PageMessage> msg = platform::decode_page_message(text);
  if (!msg) return 0;
  FUZZ_CHECK(msg->args.is_object(), "arguments are always an object");

  nlohmann::json again = {{"cmd", msg->command}, {"args", msg->args}};
  auto resent = platform::decode_page_message(again.dump());
  FUZZ_CHECK(resent && resent->command == msg->command && resent->args == msg->args,
             "a decoded message sent again decodes to the same call");

  read_argument(*msg, "key", platform::arg_string);
  read_argument(*msg, "enabled", platform::arg_bool);
  return 0;
}
