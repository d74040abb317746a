// Answering page calls and reading their arguments.
#include <atomic>

#include "platform/app.h"

namespace platform {

struct ReplyState {
  std::function<void(const Outcome&)> deliver;
  std::atomic<bool> answered{false};
  ~ReplyState() {
    // A call must always settle, or the page's promise would wait forever.
    if (!answered.exchange(true) && deliver) deliver(failure("the command gave no answer"));
  }
};

Responder make_responder(std::function<void(const Outcome&)> deliver) {
  auto state = std::make_shared<ReplyState>();
  state->deliver = std::move(deliver);
  return Responder{std::move(state)};
}

void respond(const Responder& responder, const Outcome& outcome) {
  if (!responder.state || responder.state->answered.exchange(true)) return;
  if (responder.state->deliver) responder.state->deliver(outcome);
}

namespace {

const char* json_kind(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

template <class T>
std::optional<T> take(const Invoke& call, std::string_view name, bool (nlohmann::json::*is)() const,
                      const char* wanted) {
  std::string key(name);
  std::string problem;
  if (!call.args.is_object() || !call.args.contains(key)) {
    problem = "missing required key " + key;
  } else {
    const auto& v = call.args.at(key);
    if ((v.*is)()) return v.get<T>();
    problem = std::string("expected ") + wanted + ", got " + json_kind(v);
  }
  respond(call.responder,
          failure("invalid args `" + key + "` for command `" + call.command + "`: " + problem));
  return std::nullopt;
}

}  // namespace

std::optional<std::string> arg_string(const Invoke& call, std::string_view name) {
  return take<std::string>(call, name, &nlohmann::json::is_string, "a string");
}

std::optional<bool> arg_bool(const Invoke& call, std::string_view name) {
  return take<bool>(call, name, &nlohmann::json::is_boolean, "a boolean");
}

}  // namespace platform
