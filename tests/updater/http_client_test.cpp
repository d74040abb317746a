// The platform HTTPS client against the local test server.
#include <gtest/gtest.h>

#include <chrono>
#include <variant>

#include "fixture.h"
#include "platform/http.h"

namespace {

using namespace std::chrono_literals;
using updater_test::server;

struct Got {
  std::optional<platform::HttpResponse> response;
  std::string error;
};

Got get(const std::string& url, std::chrono::milliseconds timeout = 5s, bool trust_test_ca = true,
        const std::vector<platform::HttpHeader>& headers = {}) {
  platform::HttpClientBuilder builder;
  builder.timeout = timeout;
  builder.user_agent = "probe-agent";
  if (trust_test_ca) builder.ca_file = server().ca();
  auto built = platform::build_http_client(builder);
  if (auto* e = std::get_if<std::string>(&built)) return {std::nullopt, "client: " + *e};
  auto got = platform::http_get(std::get<platform::HttpClient>(built), url, headers);
  if (auto* e = std::get_if<std::string>(&got)) return {std::nullopt, *e};
  return {std::get<platform::HttpResponse>(got), ""};
}

std::vector<std::string> logged_paths() {
  std::vector<std::string> paths;
  for (const auto& entry : server().take_log()) paths.push_back(entry.at("path"));
  return paths;
}

TEST(HttpClient, AcceptsOnlyServersWithATrustedCertificate) {
  server().put("hello", "hello");
  struct Case {
    const char* what;
    int port;
    bool trust_test_ca;
    bool accepted;
    const char* error_part;
  };
  const Case cases[] = {
      {"test CA, name 127.0.0.1", server().https, true, true, ""},
      {"self-signed", server().untrusted, true, false, "self-signed certificate"},
      {"test CA, certificate for another name", server().wrong_name, true, false, "127.0.0.1"},
      // After a trusted connection to the same server: a session resumed from it must
      // not pass under another trust.
      {"test CA, but only the system's store trusted", server().https, false, false,
       "unable to get local issuer certificate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Got got = get(server().url("/file/hello", c.port), 5s, c.trust_test_ca);
    EXPECT_EQ(got.response.has_value(), c.accepted) << got.error;
    if (c.accepted) {
      EXPECT_EQ(got.response->status, 200);
      EXPECT_EQ(got.response->body, "hello");
    } else {
      EXPECT_NE(got.error.find(c.error_part), std::string::npos) << got.error;
    }
  }
}

TEST(HttpClient, SpeaksHttpsOnlyForRedirectsToo) {
  server().put("hello", "hello");
  server().take_log();
  const std::string plain = server().url("/file/hello", server().http);
  struct Case {
    const char* what;
    std::string url;
    std::vector<std::string> requests_seen;
  };
  const Case cases[] = {
      {"plain http", plain, {}},
      {"redirect to plain http", server().url("/location?to=" + plain), {"/location?to=" + plain}},
      {"ftp", "ftp://127.0.0.1:" + std::to_string(server().http) + "/hello", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Got got = get(c.url);
    EXPECT_FALSE(got.response) << "status " << got.response->status;
    EXPECT_NE(got.error.find("not supported"), std::string::npos) << got.error;
    EXPECT_EQ(logged_paths(), c.requests_seen);  // nothing reached the plain server
  }
}

TEST(HttpClient, FollowsTenRedirectsButNotEleven) {
  server().put("hello", "hello");
  Got ten = get(server().url("/redirect/10/file/hello"));
  ASSERT_TRUE(ten.response) << ten.error;
  EXPECT_EQ(ten.response->status, 200);
  EXPECT_EQ(ten.response->body, "hello");

  Got eleven = get(server().url("/redirect/11/file/hello"));
  EXPECT_FALSE(eleven.response);
  EXPECT_NE(eleven.error.find("redirects"), std::string::npos) << eleven.error;
}

TEST(HttpClient, SendsUserAgentAndExtraHeaders) {
  server().put("hello", "hello");
  server().take_log();
  Got got = get(server().file_url("hello"), 5s, true, {{"Cache-Control", "no-cache"}});
  ASSERT_TRUE(got.response) << got.error;
  auto log = server().take_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["headers"].value("user-agent", ""), "probe-agent");
  EXPECT_EQ(log[0]["headers"].value("cache-control", ""), "no-cache");
}

TEST(HttpClient, ReadsTheBodyOnlyOfSuccessfulResponses) {
  const std::string big = updater_test::filler(3'000'000);
  server().put("big", big);
  struct Case {
    std::string path;
    long status;
    size_t body_size;
  };
  const Case cases[] = {
      {"/file/big", 200, big.size()},
      {"/file/big?status=206", 206, big.size()},
      {"/file/big?status=299", 299, big.size()},
      {"/status/204", 204, 0},
      {"/file/big?status=404", 404, 0},  // a failure's body is not read
      {"/status/304", 304, 0},
      {"/file/big?status=500", 500, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Got got = get(server().url(c.path));
    ASSERT_TRUE(got.response) << got.error;
    EXPECT_EQ(got.response->status, c.status);
    EXPECT_EQ(got.response->body.size(), c.body_size);
    EXPECT_FALSE(got.response->body_error) << *got.response->body_error;
  }
  EXPECT_EQ(get(server().file_url("big")).response->body, big);
}

TEST(HttpClient, OneDeadlineCoversHeadAndBody) {
  server().put("big", updater_test::filler(3'000'000));
  // No head in time: no response at all.
  Got head = get(server().url("/stall-head"), 400ms);
  EXPECT_FALSE(head.response);
  EXPECT_NE(head.error.find("timed out"), std::string::npos) << head.error;
  // The head came, the body stalls: a response whose body failed.
  Got body = get(server().url("/stall-body/big"), 400ms);
  ASSERT_TRUE(body.response) << body.error;
  EXPECT_EQ(body.response->status, 200);
  ASSERT_TRUE(body.response->body_error);
  EXPECT_NE(body.response->body_error->find("timed out"), std::string::npos)
      << *body.response->body_error;
  // The connection closes in the middle of the body.
  Got cut = get(server().url("/cut-body/big"));
  ASSERT_TRUE(cut.response) << cut.error;
  ASSERT_TRUE(cut.response->body_error);
  EXPECT_NE(cut.response->body_error->find("remaining"), std::string::npos)
      << *cut.response->body_error;
}

TEST(HttpClient, ErrorTextsNeverShowCredentials) {
  const std::string port = std::to_string(server().https);
  const std::string plain = std::to_string(server().http);
  const std::string cases[] = {
      "https://al1ce:s3cr3t@127.0.0.1:" + std::to_string(server().untrusted) + "/file/x",
      "https://al1ce:s3cr3t@127.0.0.1:1/file/x",
      "https://al1ce:s3cr3t@127.0.0.1:" + port + "/redirect/11/file/x",
      "https://al1ce:s3cr3t@127.0.0.1:" + port + "/stall-head",
      "https://127.0.0.1:" + port + "/location?to=http://al1ce:s3cr3t@127.0.0.1:" + plain + "/x",
      "https://127.0.0.1:" + port +
          "/location?to=https://al1ce:s3cr3t@127.0.0.1:" + std::to_string(server().untrusted),
      "al1ce:s3cr3t@127.0.0.1:" + port + "/file/x",
      "https://al1ce:s3cr3t@[::1/file/x",
      "https://al1ce:s3%63r3t@127.0.0.1:1/file/x",
  };
  for (const auto& url : cases) {
    SCOPED_TRACE(url);
    Got got = get(url, 400ms);
    ASSERT_FALSE(got.response);
    EXPECT_FALSE(got.error.empty());
    EXPECT_EQ(got.error.find("s3cr3t"), std::string::npos) << got.error;
    EXPECT_EQ(got.error.find("al1ce"), std::string::npos) << got.error;
  }
}

}  // namespace
