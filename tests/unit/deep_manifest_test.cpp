// A manifest nested far deeper than any real one is read without overflowing the stack:
// nothing on the way copies, compares or writes out the parts it does not use.
#include <gtest/gtest.h>

#include <string>

#include "updater/manifest.h"

namespace {

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(DeepManifest, AManifestNestedAMillionLevelsDeepIsReadWithoutACrash) {
  const std::string deep = nested(1000000);
  struct Case {
    const char* name;
    std::string body;
    std::optional<std::string> error;  // nothing: an update
  } cases[] = {
      {"deep root", deep, "invalid manifest"},
      {"deep notes",
       R"({"version": "2.0.0", "notes": )" + deep +
           R"(, "platforms": {"linux-x86_64": {"url": "https://x/n"}}})",
       std::nullopt},
      {"deep platform entry",
       R"({"version": "2.0.0", "platforms": {"linux-x86_64": )" + deep + "}}",
       "manifest missing url"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = updater::parse_manifest(c.body);
    ASSERT_TRUE(std::holds_alternative<nlohmann::json>(parsed));
    auto answer = updater::read_manifest(std::get<nlohmann::json>(parsed), {1, 8, 0});
    EXPECT_EQ(answer.error, c.error);
    if (!c.error) {
      ASSERT_TRUE(answer.update);
      EXPECT_EQ(answer.update->notes, "");  // notes that are no text read as none
    }
  }
}

}  // namespace
