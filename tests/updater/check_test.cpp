// check_update against the local HTTPS server: the endpoints in order, the first usable
// answer, and every failure text.
#include "updater/check.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fixture.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using updater_test::server;

json entry(json url, json sha256 = "ab12") {
  json e = json::object();
  if (!url.is_null()) e["url"] = url;
  if (!sha256.is_null()) e["sha256"] = sha256;
  return e;
}

json manifest(json version, json platform_entry = entry("https://example.invalid/nubrik"),
              json notes = "fixes") {
  json m = json::object();
  if (!version.is_null()) m["version"] = version;
  if (!notes.is_null()) m["notes"] = notes;
  if (!platform_entry.is_null()) m["platforms"] = {{"linux-x86_64", platform_entry}};
  return m;
}

json info(std::string version, std::string url = "https://example.invalid/nubrik",
          std::string sha256 = "ab12", std::string notes = "fixes") {
  return {{"version", version}, {"notes", notes}, {"url", url}, {"sha256", sha256}};
}

// One endpoint as the test server plays it: a served document, or a route.
struct Endpoint {
  std::string body;   // served under a fresh name when `route` is empty
  std::string route;  // e.g. "/status/404"
};
Endpoint doc(const json& j) { return {j.dump(), ""}; }
Endpoint raw(std::string text) { return {std::move(text), ""}; }
Endpoint route(std::string path) { return {"", std::move(path)}; }

struct Expect {
  bool ok;
  json value;         // when ok
  std::string error;  // when not ok: the whole text, or a part of it after "~"
};
Expect answers(json value) { return {true, std::move(value), ""}; }
Expect fails(std::string error) { return {false, nullptr, std::move(error)}; }

struct Case {
  const char* what;
  std::vector<Endpoint> endpoints;
  Expect expect;
  size_t endpoints_asked;
};

void run_cases(const std::vector<Case>& cases, std::chrono::milliseconds timeout = 5s) {
  static int serial = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    updater::CheckOptions options;
    options.endpoints.clear();
    options.timeout = timeout;
    options.ca_file = server().ca();
    for (const auto& e : c.endpoints) {
      if (!e.route.empty()) {
        options.endpoints.push_back(server().url(e.route));
      } else {
        std::string name = "manifest-" + std::to_string(++serial) + ".json";
        server().put(name, e.body);
        options.endpoints.push_back(server().file_url(name));
      }
    }
    server().take_log();
    platform::Outcome outcome = updater::check_update_with(options);
    EXPECT_EQ(outcome.ok, c.expect.ok) << outcome.error << outcome.value.dump();
    if (c.expect.ok) {
      EXPECT_EQ(outcome.value, c.expect.value);
    } else if (c.expect.error.starts_with("~")) {
      EXPECT_NE(outcome.error.find(c.expect.error.substr(1)), std::string::npos) << outcome.error;
    } else {
      EXPECT_EQ(outcome.error, c.expect.error);
    }
    EXPECT_EQ(server().take_log().size(), c.endpoints_asked);
  }
}

TEST(CheckUpdate, FirstUsableAnswerDecides) {
  const Endpoint offers_2 = doc(manifest("2.0.0"));
  run_cases({
      {"same version: null, secondary not asked",
       {doc(manifest("1.8.0")), offers_2},
       answers(nullptr),
       1},
      {"lower version: null even though the secondary offers more",
       {doc(manifest("1.7.9")), offers_2},
       answers(nullptr),
       1},
      {"404, then a secondary offering 1.9.0",
       {route("/status/404"), doc(manifest("1.9.0", entry("https://x.invalid/n", "cd34")))},
       answers(info("1.9.0", "https://x.invalid/n", "cd34")),
       2},
      {"newer primary: the secondary is not asked",
       {doc(manifest("1.8.1")), offers_2},
       answers(info("1.8.1")),
       1},
      {"missing url, then the next endpoint",
       {doc(manifest("2.0.0", entry(nullptr))), offers_2},
       answers(info("2.0.0")),
       2},
      {"invalid, then the next endpoint",
       {doc(manifest(200)), offers_2},
       answers(info("2.0.0")),
       2},
      {"both fail: the last error wins",
       {doc(manifest(nullptr)), route("/status/503")},
       fails("HTTP 503 Service Unavailable"),
       2},
      {"both fail the other way round",
       {route("/status/503"), doc(json::array())},
       fails("invalid manifest"),
       2},
      {"no endpoints at all", {}, fails("no endpoint reachable"), 0},
  });
}

TEST(CheckUpdate, ATimeOutAfterA404IsTheAnswer) {
  run_cases({{"404, then the secondary times out",
              {route("/status/404"), route("/stall-head")},
              fails("~Operation timed out after"),
              2}},
            300ms);
}

TEST(CheckUpdate, ReadsTheManifestAsItsRulesSay) {
  run_cases({
      {"version as a number", {doc(manifest(2))}, fails("invalid manifest"), 1},
      {"empty version", {doc(manifest(""))}, fails("invalid manifest"), 1},
      {"no version", {doc(manifest(nullptr))}, fails("invalid manifest"), 1},
      {"empty array", {doc(json::array())}, fails("invalid manifest"), 1},
      {"JSON null", {raw("null")}, fails("invalid manifest"), 1},
      {"2.0.1-rc is newer and stays as written",
       {doc(manifest("2.0.1-rc"))},
       answers(info("2.0.1-rc")),
       1},
      {"v1.9 reads as 1.9.0", {doc(manifest("v1.9"))}, answers(info("v1.9")), 1},
      {"V2.0.0 reads as 0.0.0", {doc(manifest("V2.0.0"))}, answers(nullptr), 1},
      {"entry without url",
       {doc(manifest("2.0.0", entry(nullptr)))},
       fails("manifest missing url"),
       1},
      {"entry with an empty url",
       {doc(manifest("2.0.0", entry("")))},
       fails("manifest missing url"),
       1},
      {"url not a string", {doc(manifest("2.0.0", entry(7)))}, fails("manifest missing url"), 1},
      {"no platform entry", {doc(manifest("2.0.0", nullptr))}, fails("manifest missing url"), 1},
      {"only another platform's entry",
       {doc({{"version", "2.0.0"},
             {"platforms", {{"windows-x86_64", entry("https://x.invalid/n.exe")}}}})},
       fails("manifest missing url"),
       1},
      {"no notes and no checksum",
       {doc(manifest("2.0.0", entry("https://x.invalid/n", nullptr), nullptr))},
       answers(info("2.0.0", "https://x.invalid/n", "", "")),
       1},
      {"notes and checksum not strings",
       {doc(manifest("2.0.0", entry("https://x.invalid/n", 12), json::array({"a"})))},
       answers(info("2.0.0", "https://x.invalid/n", "", "")),
       1},
      {"checksum passed on unchanged",
       {doc(manifest("2.0.0", entry("https://x.invalid/n", " AB12\n")))},
       answers(info("2.0.0", "https://x.invalid/n", " AB12\n")),
       1},
      {"white space around the document",
       {raw("\n\t " + manifest("2.0.0").dump() + " \r\n")},
       answers(info("2.0.0")),
       1},
      {"not JSON", {raw("{\"version\": \"2.0.0\",")}, fails("~parse error"), 1},
      {"two JSON values", {raw("{} {}")}, fails("~parse error"), 1},
      {"a byte-order mark before the document",
       {raw("\xEF\xBB\xBF" + manifest("2.0.0").dump())},
       fails("~parse error"),
       1},
      {"a NUL byte, then more after the document",
       {raw(manifest("2.0.0").dump() + std::string("\0{", 2))},
       fails("~parse error"),
       1},
  });
}

TEST(CheckUpdate, AcceptsEveryStatusFrom200To299Only) {
  const std::string body = manifest("2.0.0").dump();
  server().put("newer.json", body);
  run_cases({
      {"206 with a manifest", {route("/file/newer.json?status=206")}, answers(info("2.0.0")), 1},
      {"299 with a manifest", {route("/file/newer.json?status=299")}, answers(info("2.0.0")), 1},
      {"204 without a body fails at the JSON step",
       {route("/status/204")},
       fails("~parse error"),
       1},
      {"304", {route("/status/304")}, fails("HTTP 304 Not Modified"), 1},
      {"404 with a manifest as its body",
       {route("/file/newer.json?status=404")},
       fails("HTTP 404 Not Found"),
       1},
      {"a code without a standard phrase",
       {route("/status/599")},
       fails("HTTP 599 <unknown status code>"),
       1},
  });
}

TEST(CheckUpdate, FollowsUpToTenRedirects) {
  server().put("newer.json", manifest("2.0.0").dump());
  run_cases({
      {"ten", {route("/redirect/10/file/newer.json")}, answers(info("2.0.0")), 11},
      {"eleven",
       {route("/redirect/11/file/newer.json")},
       fails("Maximum (10) redirects followed"),
       11},
  });
}

TEST(CheckUpdate, RefusesWhatIsNotVerifiedHttps) {
  server().put("newer.json", manifest("2.0.0").dump());
  updater::CheckOptions options;
  options.ca_file = server().ca();
  options.timeout = 5s;
  struct Case {
    const char* what;
    std::string url;
    std::string error_part;
  };
  const Case cases[] = {
      {"untrusted certificate", server().url("/file/newer.json", server().untrusted),
       "certificate"},
      {"plain http", server().url("/file/newer.json", server().http), "not supported"},
      {"redirect to plain http",
       server().url("/location?to=" + server().url("/file/newer.json", server().http)),
       "not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    options.endpoints = {c.url};
    platform::Outcome outcome = updater::check_update_with(options);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find(c.error_part), std::string::npos) << outcome.error;
  }
}

TEST(CheckUpdate, SendsItsUserAgentAndNoCache) {
  updater::CheckOptions options;
  options.ca_file = server().ca();
  options.endpoints = {server().url("/status/404"), server().url("/status/404")};
  server().take_log();
  EXPECT_EQ(updater::check_update_with(options).error, "HTTP 404 Not Found");
  auto log = server().take_log();
  ASSERT_EQ(log.size(), 2u);
  for (const auto& request : log) {
    EXPECT_EQ(request["headers"].value("user-agent", ""), "Nubrik-Updater");
    EXPECT_EQ(request["headers"].value("cache-control", ""), "no-cache");
  }
}

TEST(CheckUpdate, AnswersUpdateInfoWithItsFourMembersInByteOrder) {
  server().put("newer.json", manifest("2.0.0").dump());
  updater::CheckOptions options;
  options.ca_file = server().ca();
  options.endpoints = {server().file_url("newer.json")};
  platform::Outcome outcome = updater::check_update_with(options);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value.dump(),
            R"({"notes":"fixes","sha256":"ab12","url":"https://example.invalid/nubrik",)"
            R"("version":"2.0.0"})");
}

TEST(CheckUpdate, ShippedEndpointsAreThePrimaryFolderThenTheSecondary) {
  EXPECT_EQ(
      updater::CheckOptions{}.endpoints,
      (std::vector<std::string>{NUBRIK_UPDATE_PRIMARY "/latest.json", NUBRIK_UPDATE_SECONDARY}));
  EXPECT_EQ(updater::CheckOptions{}.timeout, 8s);
}

}  // namespace
