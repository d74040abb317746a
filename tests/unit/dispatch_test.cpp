#include "host/dispatch.h"

#include <gtest/gtest.h>

#include "host/settings.h"
#include "host/window_control.h"
#include "test_support.h"

namespace {

struct Dispatch : test_support::HeadlessApp {
  // Sends one call through the dispatcher; nothing when no handler took it.
  std::optional<platform::Outcome> call(const std::string& name, nlohmann::json args) {
    std::optional<platform::Outcome> got;
    platform::Invoke inv;
    inv.command = name;
    inv.args = std::move(args);
    inv.responder = platform::make_responder([&](const platform::Outcome& o) { got = o; });
    if (!host::dispatch_command(*app, inv)) return std::nullopt;
    inv.responder = {};
    return got;
  }
};

TEST_F(Dispatch, UnknownNamesAreNotTaken) {
  for (const char* name : {"Get_settings", "GET_SETTINGS", "hide-window", "", "set_panic_key "}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(call(name, nlohmann::json::object()).has_value());
  }
}

TEST_F(Dispatch, MissingOrMistypedArgumentsAreRejectedBeforeTheHandler) {
  struct Case {
    const char* command;
    nlohmann::json args;
    const char* mentions;
  } cases[] = {
      {"set_panic_key", nlohmann::json::object(), "missing required key key"},
      {"set_panic_key", {{"key", 5}}, "expected a string, got a number"},
      {"set_panic_key", {{"key", nullptr}}, "expected a string, got null"},
      {"set_window_title", {{"name", "x"}}, "missing required key title"},
      {"set_window_title", {{"title", {1}}}, "expected a string, got an array"},
      {"set_always_on_top", {{"enabled", "true"}}, "expected a boolean, got a string"},
      {"set_always_on_top", nlohmann::json::object(), "missing required key enabled"},
      {"set_start_minimized", {{"enabled", 1}}, "expected a boolean, got a number"},
      {"install_update", {{"url", "https://x/y"}}, "missing required key sha256"},
      {"install_update", {{"url", 3}, {"sha256", ""}}, "expected a string, got a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    auto got = call(c.command, c.args);
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->ok);
    EXPECT_NE(got->error.find(std::string("for command `") + c.command + "`"), std::string::npos)
        << got->error;
    EXPECT_NE(got->error.find(c.mentions), std::string::npos) << got->error;
  }
  EXPECT_FALSE(std::filesystem::exists(file));  // no handler ran
}

TEST_F(Dispatch, SettersAndReader) {
  EXPECT_EQ(call("get_settings", {})->value,
            (nlohmann::json{
                {"always_on_top", false}, {"panic_key", "Alt+T"}, {"start_minimized", false}}));
  EXPECT_EQ(call("set_start_minimized", {{"enabled", true}, {"extra", 1}})->value, nullptr);
  EXPECT_EQ(test_support::slurp(file), "{\n  \"start_minimized\": true\n}");
  // Without a main window the setting is still saved.
  EXPECT_TRUE(call("set_always_on_top", {{"enabled", true}})->ok);
  EXPECT_EQ(
      call("get_settings", {})->value,
      (nlohmann::json{{"always_on_top", true}, {"panic_key", "Alt+T"}, {"start_minimized", true}}));
}

TEST_F(Dispatch, WindowCommandsWithoutAWindowAnswerNull) {
  for (auto [name, args] : std::vector<std::pair<const char*, nlohmann::json>>{
           {"hide_window", {}}, {"set_window_title", {{"title", ""}}}}) {
    SCOPED_TRACE(name);
    auto got = call(name, args);
    ASSERT_TRUE(got && got->ok);
    EXPECT_EQ(got->value, nullptr);
  }
}

TEST_F(Dispatch, UnsupportedPanicKeysTouchNothing) {
  test_support::spit((host::settings_path(*app)), R"({"panic_key": "Alt+Q"})");
  for (const char* key : {"alt+t", "ALT+T", "Alt + T", "Alt+T ", "Shift+Ctrl+X", "", "Alt+Z"}) {
    SCOPED_TRACE(key);
    auto got = call("set_panic_key", {{"key", key}});
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(got->error, "unsupported key");
  }
  EXPECT_EQ(test_support::slurp(file), R"({"panic_key": "Alt+Q"})");
}

TEST(PanicKeyParser, AcceptsExactlyTheFiveTexts) {
  using platform::MOD_ALT, platform::MOD_CTRL, platform::MOD_SHIFT;
  struct Case {
    const char* text;
    std::optional<platform::Shortcut> want;
  } cases[] = {
      {"Alt+T", platform::Shortcut{MOD_ALT, 'T'}},
      {"Alt+Q", platform::Shortcut{MOD_ALT, 'Q'}},
      {"Alt+M", platform::Shortcut{MOD_ALT, 'M'}},
      {"Ctrl+Shift+X", platform::Shortcut{MOD_CTRL | MOD_SHIFT, 'X'}},
      {"Alt+Shift+M", platform::Shortcut{MOD_ALT | MOD_SHIFT, 'M'}},
      {"alt+t", std::nullopt},
      {"Alt+t", std::nullopt},
      {"Shift+Alt+M", std::nullopt},
      {"Alt+T\n", std::nullopt},
      {"", std::nullopt},
      {"Ctrl+X", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(host::parse_panic_key(c.text), c.want);
  }
}

}  // namespace
