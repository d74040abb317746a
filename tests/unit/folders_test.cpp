// Where the settings and the update script go: the user's own folders, never a name in a
// shared folder that another user could have taken first.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/app.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope (unset when `value` is empty of a value).
struct ScopedEnv {
  std::string name;
  std::optional<std::string> before;
  ScopedEnv(const char* n, std::optional<std::string> value) : name(n) {
    if (const char* v = std::getenv(n)) before = v;
    if (value) {
      ::setenv(n, value->c_str(), 1);
    } else {
      ::unsetenv(n);
    }
  }
  ~ScopedEnv() {
    if (before) {
      ::setenv(name.c_str(), before->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
};

TEST(TempDir, TheSessionsPrivateRuntimeFolderElseTheSystemOne) {
  fs::path shared;
  {
    ScopedEnv none("XDG_RUNTIME_DIR", std::nullopt);
    shared = platform::temp_dir();
  }
  test_support::TempDir run;
  fs::path file = run.path / "plain-file";
  test_support::spit(file, "x");
  fs::path open_folder = run.path / "open";
  fs::create_directory(open_folder);
  fs::permissions(open_folder, fs::perms(0755));
  fs::permissions(run.path, fs::perms(0700));
  struct Case {
    const char* name;
    std::optional<std::string> value;
    fs::path expected;
  } cases[] = {
      {"private folder", run.path.string(), run.path},
      {"unset", std::nullopt, shared},
      {"empty", "", shared},
      {"relative", "run/user", shared},
      {"missing", (run.path / "gone").string(), shared},
      {"a file", file.string(), shared},
      {"readable by others", open_folder.string(), shared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv env("XDG_RUNTIME_DIR", c.value);
    EXPECT_EQ(platform::temp_dir(), c.expected);
  }
}

TEST(AppDataDir, WithoutHomeTheUserDatabaseGivesTheHomeFolder) {
  platform::Context c;
  c.identifier = "com.orvane.zuvobin";
  auto app = platform::create_headless_app(c);
  ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  const struct passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  struct Case {
    const char* name;
    std::optional<std::string> home;
    fs::path expected;
  } cases[] = {
      {"HOME set", "/home/someone", "/home/someone/.config/com.orvane.zuvobin"},
      {"HOME unset", std::nullopt, fs::path(pw->pw_dir) / ".config/com.orvane.zuvobin"},
      {"HOME relative", "someone", fs::path(pw->pw_dir) / ".config/com.orvane.zuvobin"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScopedEnv home("HOME", k.home);
    EXPECT_EQ(platform::app_data_dir(*app), k.expected);
  }
}

}  // namespace
