// The updater's plain rules: version triples, manifest reading, checksums, paths and the
// texts of the swap scripts.
#include <gtest/gtest.h>

#include "context/context.h"
#include "platform/http.h"
#include "updater/install.h"
#include "updater/manifest.h"
#include "updater/swap_script.h"
#include "updater/version.h"

namespace {

using nlohmann::json;
using updater::VersionTriple;

TEST(ParseVersion, ReadsEveryRowOfItsTable) {
  struct Row {
    const char* text;
    VersionTriple triple;
  };
  const Row rows[] = {
      {"1.8.0", {1, 8, 0}},
      {"v1.2.3", {1, 2, 3}},
      {"vv2", {2, 0, 0}},
      {"V1.2.3", {0, 2, 3}},
      {"1.8", {1, 8, 0}},
      {"2.0.1-rc", {2, 0, 0}},
      {"+3.1.4", {3, 1, 4}},
      {"1.2.3.4", {1, 2, 3}},
      {"1..3", {1, 0, 3}},
      {" 1.2.3", {0, 2, 3}},
      {"4294967296.1.0", {0, 1, 0}},
      {"abc", {0, 0, 0}},
      // Further edges of the same rules.
      {"", {0, 0, 0}},
      {"v", {0, 0, 0}},
      {"4294967295.0.1", {4294967295u, 0, 1}},
      {"99999999999999999999.2", {0, 2, 0}},
      {"007.010.000", {7, 10, 0}},
      {"+.1", {0, 1, 0}},
      {"++1.2", {0, 2, 0}},
      {"-1.2", {0, 2, 0}},
      {"1.2.3 ", {1, 2, 0}},
      {"1.+2.+3", {1, 2, 3}},
      {"1.2.x.4", {1, 2, 0}},
      {"v.1", {0, 1, 0}},
      {"1.v2", {1, 0, 0}},
      {"\xd9\xa1.2", {0, 2, 0}},  // a non-ASCII digit
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    VersionTriple t = updater::parse_version(row.text);
    EXPECT_EQ(t.major, row.triple.major);
    EXPECT_EQ(t.minor, row.triple.minor);
    EXPECT_EQ(t.patch, row.triple.patch);
  }
}

TEST(ParseVersion, TriplesCompareMajorThenMinorThenPatch) {
  EXPECT_LT((VersionTriple{1, 8, 0}), (VersionTriple{1, 8, 1}));
  EXPECT_LT((VersionTriple{1, 8, 9}), (VersionTriple{1, 9, 0}));
  EXPECT_LT((VersionTriple{1, 99, 99}), (VersionTriple{2, 0, 0}));
  EXPECT_LT((VersionTriple{2, 0, 0}), (VersionTriple{4294967295u, 0, 0}));
}

TEST(ParseVersion, RunningVersionIsTheContextsVersion) {
  EXPECT_EQ(updater::CURRENT_VERSION, context::create_app_context().version);
}

json with_entry(json entry, json version = "2.0.0") {
  return {{"version", version}, {"platforms", {{"linux-x86_64", entry}}}};
}

TEST(ReadManifest, TakesOnlyWellFormedMembers) {
  const VersionTriple current{1, 8, 0};
  struct Case {
    const char* what;
    json root;
    std::optional<std::string> error;
    bool offers;
  };
  const Case cases[] = {
      {"root is a string", "2.0.0", "invalid manifest", false},
      {"root is an array with a version", json::array({{{"version", "2.0.0"}}}), "invalid manifest",
       false},
      {"version is null", {{"version", nullptr}}, "invalid manifest", false},
      {"older, without anything else", {{"version", "1.7.0"}}, std::nullopt, false},
      {"equal, with an entry", with_entry({{"url", "https://x.invalid/n"}}, "1.8.0"), std::nullopt,
       false},
      {"platforms is an array",
       {{"version", "2.0.0"}, {"platforms", json::array({1})}},
       "manifest missing url",
       false},
      {"entry is a string", with_entry("https://x.invalid/n"), "manifest missing url", false},
      {"entry is an array", with_entry(json::array({"https://x.invalid/n"})),
       "manifest missing url", false},
      {"url is null", with_entry({{"url", nullptr}}), "manifest missing url", false},
      {"newer, with a url", with_entry({{"url", "https://x.invalid/n"}}), std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    updater::ManifestAnswer answer = updater::read_manifest(c.root, current);
    EXPECT_EQ(answer.error, c.error);
    EXPECT_EQ(answer.update.has_value(), c.offers);
  }
}

TEST(ReadManifest, LooksUpTheEntryOfTheGivenPlatform) {
  json root = {{"version", "2.0.0"},
               {"notes", "n"},
               {"platforms",
                {{"windows-x86_64", {{"url", "https://x.invalid/n.exe"}, {"sha256", "aa"}}},
                 {"linux-x86_64", {{"url", "https://x.invalid/n"}, {"sha256", "bb"}}}}}};
  auto windows = updater::read_manifest(root, {1, 8, 0}, "windows-x86_64");
  ASSERT_TRUE(windows.update);
  EXPECT_EQ(windows.update->url, "https://x.invalid/n.exe");
  EXPECT_EQ(windows.update->sha256, "aa");
  auto linux = updater::read_manifest(root, {1, 8, 0});
  ASSERT_TRUE(linux.update);
  EXPECT_EQ(linux.update->url, "https://x.invalid/n");
  EXPECT_EQ(updater::PLATFORM_KEY, "linux-x86_64");
}

TEST(Checksum, MatchesIgnoringLetterCaseOnly) {
  const std::string sum = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  std::string upper = sum;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* what;
    std::string expected;
    bool matches;
  };
  const Case cases[] = {
      {"same", sum, true},
      {"upper case", upper, true},
      {"mixed case", "9F86d081884C7D659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00A08", true},
      {"trailing blank", sum + " ", false},
      {"trailing line break", sum + "\n", false},
      {"leading blank", " " + sum, false},
      {"prefix", "sha256:" + sum, false},
      {"63 digits", sum.substr(0, 63), false},
      {"65 digits", sum + "0", false},
      {"empty", "", false},
      {"one digit differs", sum.substr(0, 63) + "9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(updater::checksum_matches(sum, c.expected), c.matches);
  }
  // A digest that could not be computed matches nothing, not even an empty checksum.
  EXPECT_FALSE(updater::checksum_matches("", ""));
}

TEST(UpdatePaths, NeighboursGainTheEndingOnTheWholeName) {
  auto p = updater::update_paths("/opt/nubrik/app.exe", "/tmp/x");
  EXPECT_EQ(p.cur, "/opt/nubrik/app.exe");
  EXPECT_EQ(p.next, "/opt/nubrik/app.exe.new");
  EXPECT_EQ(p.old, "/opt/nubrik/app.exe.old");
  EXPECT_EQ(p.script, "/tmp/x/nubrik_update.sh");
  auto bytes = updater::update_paths("/a b/it's\n\xff", "/t");
  EXPECT_EQ(bytes.next.native(), "/a b/it's\n\xff.new");
}

TEST(SwapScript, WindowsTextIsExactlyItsTwentyLines) {
  const std::string expected =
      "@echo off\r\n"
      "setlocal\r\n"
      "ping -n 3 127.0.0.1 >nul\r\n"
      "if exist \"C:\\A\\app.exe.old\" del /f /q \"C:\\A\\app.exe.old\" >nul 2>&1\r\n"
      ":trymove\r\n"
      "move /y \"C:\\A\\app.exe\" \"C:\\A\\app.exe.old\" >nul 2>&1\r\n"
      "if errorlevel 1 (\r\n"
      "  ping -n 2 127.0.0.1 >nul\r\n"
      "  goto trymove\r\n"
      ")\r\n"
      "move /y \"C:\\A\\app.exe.new\" \"C:\\A\\app.exe\" >nul 2>&1\r\n"
      "if errorlevel 1 (\r\n"
      "  move /y \"C:\\A\\app.exe.old\" \"C:\\A\\app.exe\" >nul 2>&1\r\n"
      "  exit /b 1\r\n"
      ")\r\n"
      "start \"\" \"C:\\A\\app.exe\"\r\n"
      ":cleanup\r\n"
      "ping -n 2 127.0.0.1 >nul\r\n"
      "del /f /q \"C:\\A\\app.exe.old\" >nul 2>&1\r\n"
      "del /f /q \"%~f0\" >nul 2>&1\r\n";
  EXPECT_EQ(
      updater::windows_update_script("C:\\A\\app.exe.old", "C:\\A\\app.exe", "C:\\A\\app.exe.new"),
      expected);
}

TEST(SwapScript, WindowsPathsGoInAsTheyAre) {
  std::string s = updater::windows_update_script("O {CUR} %x%", "C", "N");
  EXPECT_NE(s.find("if exist \"O {CUR} %x%\" del /f /q \"O {CUR} %x%\" >nul 2>&1\r\n"),
            std::string::npos);
  EXPECT_NE(s.find("start \"\" \"C\"\r\n"), std::string::npos);
}

TEST(SwapScript, PosixTextHasTheSameSteps) {
  const std::string expected =
      "#!/bin/sh\n"
      "sleep 2\n"
      "rm -f -- '/o/n.old'\n"
      "until mv -f -- '/o/n' '/o/n.old'; do\n"
      "  sleep 1\n"
      "done\n"
      "if ! mv -f -- '/o/n.new' '/o/n'; then\n"
      "  mv -f -- '/o/n.old' '/o/n'\n"
      "  exit 1\n"
      "fi\n"
      "set -- $(od -An -tu1 -N20 -- '/o/n')\n"
      "case \"$1 $2 $3 $4 $5 $6 $7 ${17} ${18} ${19} ${20}\" in\n"
      "  '127 69 76 70 2 1 1 2 0 62 0'|'127 69 76 70 2 1 1 3 0 62 0') ;;\n"
      "  *) mv -f -- '/o/n.old' '/o/n' && exec '/o/n'; exit 1 ;;\n"
      "esac\n"
      "( (sleep 5; rm -- '/o/n.old' 2>/dev/null && rm -f -- \"$0\") & )\n"
      "'/o/n'\n"
      "status=$?\n"
      "mv -f -- '/o/n.old' '/o/n' 2>/dev/null || exit \"$status\"\n"
      "exec '/o/n'\n";
  EXPECT_EQ(updater::posix_update_script("/o/n.old", "/o/n", "/o/n.new"), expected);
  // A big-endian 32-bit target reads its type and machine the other way round.
  const std::string other =
      updater::posix_update_script("/o/n.old", "/o/n", "/o/n.new", {1, 2, 0x1234, "other"});
  EXPECT_NE(other.find("  '127 69 76 70 1 2 1 0 2 18 52'|'127 69 76 70 1 2 1 0 3 18 52') ;;\n"),
            std::string::npos)
      << other;
}

TEST(SwapScript, ShellQuotingKeepsEveryByte) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"", "''"},
      {"/plain/path", "'/plain/path'"},
      {"it's", "'it'\\''s'"},
      {"''", "''\\'''\\'''"},
      {"$(rm -rf ~) `x` \"q\" \\ ; & | * ? ~ {CUR}",
       "'$(rm -rf ~) `x` \"q\" \\ ; & | * ? ~ {CUR}'"},
      {"line\nbreak\t\xff", "'line\nbreak\t\xff'"},
      {"-n", "'-n'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(updater::shell_quote(c.text), c.quoted);
  }
}

TEST(HttpTexts, ReasonPhrases) {
  EXPECT_EQ(platform::http_reason_phrase(404), "Not Found");
  EXPECT_EQ(platform::http_reason_phrase(304), "Not Modified");
  EXPECT_EQ(platform::http_reason_phrase(503), "Service Unavailable");
  EXPECT_EQ(platform::http_reason_phrase(299), "<unknown status code>");
  EXPECT_EQ(platform::http_reason_phrase(0), "<unknown status code>");
}

TEST(HttpTexts, CredentialsOfAnAddressAreRedacted) {
  struct Case {
    std::string text;
    std::string url;
    std::string redacted;
  };
  const Case cases[] = {
      {"failed for al1ce:s3cr3t at host", "https://al1ce:s3cr3t@host/x", "failed for *** at host"},
      {"user al1ce, password s3cr3t", "https://al1ce:s3cr3t@host/x", "user al1ce, password ***"},
      {"Could not resolve host: updates.example", "https://u@updates.example/x",
       "Could not resolve host: updates.example"},
      {"empty password: u:@h", "https://u:@h/x", "empty password: u:@h"},
      {"decoded s3cr3t", "https://al1ce:s3%63r3t@host/x", "decoded ***"},
      {"no scheme: al1ce:s3cr3t", "al1ce:s3cr3t@host", "no scheme: ***"},
      {"a password with @: p@ss", "https://u:p@ss@host/", "a password with @: ***"},
      {"nothing to hide at host", "https://host/path@x", "nothing to hide at host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::redact_url_credentials(c.text, c.url), c.redacted);
  }
}

}  // namespace
