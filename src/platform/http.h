#pragma once
// HTTPS client: GET with extra headers, a user agent and one total deadline per request
// (connect, head and body), redirects followed up to 10, HTTPS only (redirects too),
// server certificates checked against the system's trusted certificates.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// What every request of one client shares.
struct HttpClientBuilder {
  std::chrono::milliseconds timeout{0};  // total per request, body included; 0: none
  std::string user_agent;
  // Trust only the certificates in this PEM file instead of the system's (tests).
  std::optional<std::filesystem::path> ca_file;
};

struct HttpHandle;  // the library's session
struct HttpHandleDeleter {
  void operator()(HttpHandle* handle) const;
};

// Used by one thread at a time.
struct HttpClient {
  HttpClientBuilder settings;
  std::unique_ptr<HttpHandle, HttpHandleDeleter> handle;
};

// The client, or the library's error text when it cannot be created.
std::variant<HttpClient, std::string> build_http_client(HttpClientBuilder builder);

struct HttpHeader {
  std::string name;
  std::string value;
};

// The final response after redirects.
struct HttpResponse {
  long status = 0;
  // The whole body; read only for a status in 200..299.
  std::string body;
  // Set when the head arrived but the body could not be read to its end.
  std::optional<std::string> body_error;
};

// Sees each piece of a successful response's body as it arrives, in order (the whole body
// is in the response as well), so work on it can go on while the rest comes.
using HttpBodyWatcher = std::function<void(std::string_view piece)>;

// The response, or the client's error text when no final response head arrived (not
// sent, refused address or scheme, certificate, time-out, too many redirects). Error
// texts never contain the credentials of an address.
std::variant<HttpResponse, std::string> http_get(HttpClient& client, const std::string& url,
                                                 const std::vector<HttpHeader>& headers,
                                                 const HttpBodyWatcher& watch_body = {});

// "OK", "Not Found", ...; "<unknown status code>" for a code without a standard phrase.
std::string_view http_reason_phrase(long status);
// The code and its phrase: "404 Not Found".
std::string http_status_text(long status);

// `text` with the password of `url` (if it has one), alone or with its user name,
// replaced by "***".
std::string redact_url_credentials(std::string text, const std::string& url);

}  // namespace platform
