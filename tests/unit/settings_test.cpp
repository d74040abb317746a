#include "host/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "host/dispatch.h"
#include "test_support.h"

using test_support::slurp;
using test_support::spit;
using test_support::TempDir;
using namespace std::string_literals;

namespace {

// An array `depth` levels deep.
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct SettingsFixture : test_support::HeadlessApp {
  nlohmann::json answer(const platform::Outcome& o) {
    EXPECT_TRUE(o.ok) << o.error;
    return o.value;
  }
};

TEST_F(SettingsFixture, PathIsTheIdentifierFolderAndIsCreated) {
  EXPECT_EQ(host::settings_path(*app), file);
  EXPECT_TRUE(std::filesystem::is_directory(file.parent_path()));
  EXPECT_FALSE(std::filesystem::exists(file));  // resolving the path writes no file
}

TEST_F(SettingsFixture, ReadersFallBackForEveryUnusableFile) {
  struct Case {
    const char* name;
    std::optional<std::string> content;  // nothing: no file at all
    const char* key;
    bool on_top, minimized;
  } cases[] = {
      {"no file", std::nullopt, "Alt+T", false, false},
      {"null", "null", "Alt+T", false, false},
      {"empty array", "[]", "Alt+T", false, false},
      {"string", "\"Alt+Q\"", "Alt+T", false, false},
      {"not json", "{panic_key: Alt+Q}", "Alt+T", false, false},
      {"two values", "{} {}", "Alt+T", false, false},
      {"byte-order mark", "\xEF\xBB\xBF{\"panic_key\": \"Alt+Q\"}", "Alt+T", false, false},
      {"not UTF-8", "{\"panic_key\": \"Alt+\xff\"}", "Alt+T", false, false},
      {"NUL byte after the value", "{\"panic_key\": \"Alt+Q\"}\0{}"s, "Alt+T", false, false},
      {"nested too deep", R"({"panic_key": "Alt+Q", "x": )" + nested(600) + "}", "Alt+T", false,
       false},
      {"nested deep but within reach", R"({"panic_key": "Alt+Q", "x": )" + nested(500) + "}",
       "Alt+Q", false, false},
      {"wrong types", R"({"panic_key": 5, "always_on_top": "true", "start_minimized": 1})", "Alt+T",
       false, false},
      {"empty key kept", R"({"panic_key": ""})", "", false, false},
      {"unsupported key kept", R"({"panic_key": "alt+t"})", "alt+t", false, false},
      {"CR LF, tabs, other order",
       "{\r\n\t\"start_minimized\": true,\r\n\t\"panic_key\": \"Alt+M\"\r\n}\r\n", "Alt+M", false,
       true},
      {"all set",
       R"({"always_on_top": true, "panic_key": "Ctrl+Shift+X", "start_minimized": true})",
       "Ctrl+Shift+X", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    host::settings_path(*app);
    if (c.content) spit(file, *c.content);
    nlohmann::json got = answer(host::get_settings(*app));
    EXPECT_EQ(got, (nlohmann::json{{"always_on_top", c.on_top},
                                   {"panic_key", c.key},
                                   {"start_minimized", c.minimized}}));
  }
}

TEST_F(SettingsFixture, WritersProduceTheFileForm) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::function<platform::Outcome(platform::App&)> change;
    std::string after;
  } cases[] = {
      {"no file", std::nullopt, [](auto& a) { return host::set_start_minimized(a, true); },
       "{\n  \"start_minimized\": true\n}"},
      {"null document", "null", [](auto& a) { return host::set_always_on_top(a, true); },
       "{\n  \"always_on_top\": true\n}"},
      {"array document", "[1, 2]", [](auto& a) { return host::set_always_on_top(a, true); },
       "{\n  \"always_on_top\": true\n}"},
      {"invalid text is replaced", "{oops",
       [](auto& a) { return host::set_start_minimized(a, false); },
       "{\n  \"start_minimized\": false\n}"},
      {"text with a NUL byte is replaced", "{\"panic_key\": \"Alt+Q\"}\0"s,
       [](auto& a) { return host::set_start_minimized(a, true); },
       "{\n  \"start_minimized\": true\n}"},
      {"unknown keys survive in byte order",
       "{\"zeta\": [], \"beta\": {\"x\": \"\xe4\xbd\xa0\\n\\u0001\"}, \"panic_key\": \"Alt+Q\"}",
       [](auto& a) { return host::set_always_on_top(a, false); },
       "{\n  \"always_on_top\": false,\n  \"beta\": {\n    \"x\": \"\xe4\xbd\xa0\\n\\u0001\"\n  "
       "},\n"
       "  \"panic_key\": \"Alt+Q\",\n  \"zeta\": []\n}"},
      {"wrong type replaced", R"({"always_on_top": "yes"})",
       [](auto& a) { return host::set_always_on_top(a, true); }, "{\n  \"always_on_top\": true\n}"},
      {"CR LF and tabs become the standard form",
       "{\r\n\t\"start_minimized\": true,\r\n\t\"panic_key\": \"Alt+M\"\r\n}\r\n",
       [](auto& a) { return host::set_always_on_top(a, false); },
       "{\n  \"always_on_top\": false,\n  \"panic_key\": \"Alt+M\",\n  \"start_minimized\": "
       "true\n}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    host::settings_path(*app);
    if (c.before) spit(file, *c.before);
    EXPECT_EQ(answer(c.change(*app)), nullptr);
    EXPECT_EQ(slurp(file), c.after);
  }
}

TEST_F(SettingsFixture, AllThreeKeysMakeTheEightyByteFile) {
  host::Settings s = nlohmann::json::object();
  host::set_setting(s, "panic_key", "Alt+T");
  host::set_setting(s, "start_minimized", false);
  host::set_setting(s, "always_on_top", false);
  host::save_settings(*app, s);
  std::string text = slurp(file);
  EXPECT_EQ(text,
            "{\n  \"always_on_top\": false,\n  \"panic_key\": \"Alt+T\",\n  \"start_minimized\": "
            "false\n}");
  EXPECT_EQ(text.size(), 80u);
}

TEST_F(SettingsFixture, AFileThatCannotBeReadIsNeverReplaced) {
  host::settings_path(*app);
  // A link to itself exists but cannot be opened, even by root.
  std::filesystem::create_symlink("settings.json", file);
  EXPECT_EQ(answer(host::get_settings(*app))["panic_key"], "Alt+T");
  EXPECT_EQ(answer(host::set_start_minimized(*app, true)),
            nullptr);  // a failed save still answers null
  EXPECT_TRUE(std::filesystem::is_symlink(file));
  EXPECT_EQ(std::filesystem::read_symlink(file), "settings.json");
}

TEST_F(SettingsFixture, AWriteKeepsTheFilesPermissionsAndAReadOnlyFileStays) {
  namespace fs = std::filesystem;
  host::settings_path(*app);
  spit(file, R"({"panic_key": "Alt+Q"})");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(answer(host::set_always_on_top(*app, true)), nullptr);
  EXPECT_EQ(slurp(file), "{\n  \"always_on_top\": true,\n  \"panic_key\": \"Alt+Q\"\n}");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(file, read_only);
  EXPECT_EQ(answer(host::set_start_minimized(*app, true)), nullptr);  // still answers null
  EXPECT_EQ(slurp(file), "{\n  \"always_on_top\": true,\n  \"panic_key\": \"Alt+Q\"\n}");
  EXPECT_EQ(fs::status(file).permissions(), read_only);
}

TEST_F(SettingsFixture, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  namespace fs = std::filesystem;
  // Two ways for the write to fail: a folder that takes no new file (not for root, who
  // ignores modes) and a file-size limit (for everyone).
  struct Case {
    const char* name;
    bool folder_closed;
  } cases[] = {{"folder closed", true}, {"file size limit", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::settings_path(*app);
    spit(file, R"({"panic_key": "Alt+Q"})");
    bool failed = true;
    if (c.folder_closed) {
      fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
      failed = ::access(file.parent_path().c_str(), W_OK) != 0;
      host::set_start_minimized(*app, true);
      fs::permissions(file.parent_path(), fs::perms::owner_all);
    } else {
      struct rlimit before {};
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
      auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit small = before;
      small.rlim_cur = 16;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
      EXPECT_EQ(answer(host::set_start_minimized(*app, true)), nullptr);  // still answers null
      ::setrlimit(RLIMIT_FSIZE, &before);
      std::signal(SIGXFSZ, old_handler);
    }
    if (failed) {
      EXPECT_EQ(slurp(file), R"({"panic_key": "Alt+Q"})");
    }
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(file.parent_path())) entries += e.exists();
    EXPECT_EQ(entries, 1u);
  }
}

TEST_F(SettingsFixture, AFileTooDeepToWriteBackIsReplacedInsteadOfCrashingTheWriter) {
  host::settings_path(*app);
  spit(file, R"({"panic_key": "Alt+Q", "x": )" + nested(50000) + "}");
  EXPECT_EQ(answer(host::get_settings(*app))["panic_key"], "Alt+T");
  EXPECT_EQ(answer(host::set_always_on_top(*app, true)), nullptr);
  EXPECT_EQ(slurp(file), "{\n  \"always_on_top\": true\n}");
}

TEST_F(SettingsFixture, AFifoAtThePathIsNotWaitedFor) {
  host::settings_path(*app);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  // Opening a FIFO for reading would wait for a writer for ever.
  EXPECT_EXIT(
      {
        ::alarm(10);
        bool fallback = answer(host::get_settings(*app))["panic_key"] == "Alt+T";
        std::exit(fallback ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SettingsFixture, ALinkedSettingsFileIsWrittenThroughAndStaysALink) {
  namespace fs = std::filesystem;
  host::settings_path(*app);
  TempDir elsewhere;
  const fs::path target = elsewhere.path / "kept-settings.json";
  spit(target, R"({"panic_key": "Alt+Q"})");
  fs::create_symlink(target, file);
  EXPECT_EQ(answer(host::get_settings(*app))["panic_key"], "Alt+Q");
  EXPECT_EQ(answer(host::set_always_on_top(*app, true)), nullptr);
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(slurp(target), "{\n  \"always_on_top\": true,\n  \"panic_key\": \"Alt+Q\"\n}");
  // A link whose target does not exist yet gets it created.
  fs::remove(target);
  EXPECT_EQ(answer(host::set_start_minimized(*app, true)), nullptr);
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(slurp(target), "{\n  \"start_minimized\": true\n}");
}

TEST_F(SettingsFixture, ALinkPlantedBySomeoneElseIsReplacedNotWrittenThrough) {
  namespace fs = std::filesystem;
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  host::settings_path(*app);
  TempDir elsewhere;
  const fs::path victim = elsewhere.path / "profile";
  spit(victim, "export PATH\n");
  fs::create_symlink(victim, file);
  ASSERT_EQ(::lchown(file.c_str(), 65534, 65534), 0);
  EXPECT_EQ(answer(host::set_always_on_top(*app, true)), nullptr);
  EXPECT_EQ(slurp(victim), "export PATH\n");
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(slurp(file), "{\n  \"always_on_top\": true\n}");
}

TEST(SettingsPath, TemporaryFolderWhenNoDataFolder) {
  EXPECT_EQ(host::settings_path_in(std::nullopt), platform::temp_dir() / "settings.json");
}

}  // namespace
