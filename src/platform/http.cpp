#include "platform/http.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace platform {

struct HttpHandle {
  CURL* curl = nullptr;
};

void HttpHandleDeleter::operator()(HttpHandle* handle) const {
  if (!handle) return;
  curl_easy_cleanup(handle->curl);
  delete handle;
}

namespace {

CURLcode global_init() {
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return code;
}

// One request's view of the responses: curl reports the heads of every redirect and
// informational response as well, and only the last head counts.
struct Transfer {
  CURL* curl = nullptr;
  bool block_has_location = false;
  bool final_head = false;  // the head of the final response has ended
  bool body_skipped = false;
  long status = 0;
  std::string body;
  std::string callback_error;
};

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string_view trim_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t.final_head) return n;  // trailers
  std::string_view line = trim_line_end({data, n});
  if (line.starts_with("HTTP/")) {
    t.block_has_location = false;
    return n;
  }
  if (!line.empty()) {
    constexpr std::string_view kLocation = "location:";
    if (line.size() > kLocation.size() &&
        strncasecmp(line.data(), kLocation.data(), kLocation.size()) == 0 &&
        !blank(line.substr(kLocation.size()))) {
      t.block_has_location = true;
    }
    return n;
  }
  // End of one head.
  long code = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &code);
  if (code < 200) return n;                                         // informational
  if (code >= 300 && code < 400 && t.block_has_location) return n;  // curl follows it
  t.final_head = true;
  t.status = code;
  if (code > 299) {
    t.body_skipped = true;
    return 0;  // ends the transfer: the body of a failure is not wanted
  }
  curl_off_t length = -1;
  if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
      length > 0) {
    try {
      t.body.reserve(static_cast<size_t>(length));  // one allocation for large bodies
    } catch (const std::exception&) {
      // growing as the body comes still works, or fails there with a text
    }
  }
  return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  if (!t.final_head) return n;
  try {
    t.body.append(data, n);
  } catch (const std::exception&) {
    t.callback_error = "out of memory while reading the response body";
    return 0;
  }
  return n;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void replace_all(std::string& text, const std::string& secret) {
  if (secret.empty()) return;
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
    text.replace(at, secret.size(), "***");
  }
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
};

}  // namespace

std::string redact_url_credentials(std::string text, const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string_view authority(url.data() + start,
                             (end == std::string::npos ? url.size() : end) - start);
  size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return text;
  std::string_view userinfo = authority.substr(0, at);
  size_t colon = userinfo.find(':');
  // Only the password is secret; a user name alone is left as it is, since replacing a
  // short name everywhere would garble the message around it.
  if (colon == std::string_view::npos || colon + 1 == userinfo.size()) return text;
  std::string_view password = userinfo.substr(colon + 1);
  std::vector<std::string> secrets;
  for (std::string_view part : {userinfo, password}) {
    secrets.emplace_back(part);
    secrets.push_back(percent_decoded(part));
  }
  // Longest first, so a password inside the whole user info goes in one piece.
  std::sort(secrets.begin(), secrets.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const auto& secret : secrets) replace_all(text, secret);
  return text;
}

std::variant<HttpClient, std::string> build_http_client(HttpClientBuilder builder) {
  if (CURLcode code = global_init(); code != CURLE_OK) return std::string(curl_easy_strerror(code));
  CURL* curl = curl_easy_init();
  if (!curl) return std::string("the HTTP client could not be created");
  HttpClient client;
  client.settings = std::move(builder);
  client.handle.reset(new HttpHandle{curl});
  return client;
}

std::variant<HttpResponse, std::string> http_get(HttpClient& client, const std::string& url,
                                                 const std::vector<HttpHeader>& headers) {
  // The library takes the address as a C string, where a NUL would cut it short and ask
  // for another address; refused as the library refuses every other control character.
  if (url.find('\0') != std::string::npos) {
    return std::string(curl_easy_strerror(CURLE_URL_MALFORMAT));
  }
  CURL* curl = client.handle->curl;
  curl_easy_reset(curl);  // keeps the connection cache
  const HttpClientBuilder& s = client.settings;

  HeaderList list;
  for (const auto& h : headers) {
    curl_slist* grown = curl_slist_append(list.list, (h.name + ": " + h.value).c_str());
    if (!grown) return std::string("out of memory");
    list.list = grown;
  }
  // Trust: the given file, else the file that OpenSSL's SSL_CERT_FILE names, else the
  // system's store.
  std::string ca_file;
  if (s.ca_file) {
    ca_file = s.ca_file->string();
  } else if (const char* env = std::getenv("SSL_CERT_FILE"); env && *env) {
    ca_file = env;
  }

  Transfer t;
  t.curl = curl;
  char error[CURL_ERROR_SIZE] = {};
  CURLcode set = CURLE_OK;
  auto opt = [&](CURLoption option, auto value) {
    if (set == CURLE_OK) set = curl_easy_setopt(curl, option, value);
  };
  opt(CURLOPT_ERRORBUFFER, error);
  opt(CURLOPT_URL, url.c_str());
  opt(CURLOPT_HTTPGET, 1L);
  opt(CURLOPT_PROTOCOLS_STR, "https");
  opt(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  opt(CURLOPT_FOLLOWLOCATION, 1L);
  opt(CURLOPT_MAXREDIRS, 10L);
  opt(CURLOPT_NOSIGNAL, 1L);  // worker threads; the resolver is threaded
  opt(CURLOPT_TIMEOUT_MS, static_cast<long>(s.timeout.count()));
  if (!s.user_agent.empty()) opt(CURLOPT_USERAGENT, s.user_agent.c_str());
  opt(CURLOPT_HTTPHEADER, list.list);
  opt(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  opt(CURLOPT_HEADERFUNCTION, on_header);
  opt(CURLOPT_HEADERDATA, &t);
  opt(CURLOPT_WRITEFUNCTION, on_body);
  opt(CURLOPT_WRITEDATA, &t);
  if (!ca_file.empty()) {
    opt(CURLOPT_CAINFO, ca_file.c_str());
    opt(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  if (set != CURLE_OK) return redact_url_credentials(curl_easy_strerror(set), url);

  CURLcode code = curl_easy_perform(curl);
  auto error_text = [&](std::string text) {
    text = redact_url_credentials(std::move(text), url);
    for (CURLINFO info : {CURLINFO_EFFECTIVE_URL, CURLINFO_REDIRECT_URL}) {
      const char* other = nullptr;
      if (curl_easy_getinfo(curl, info, &other) == CURLE_OK && other) {
        text = redact_url_credentials(std::move(text), other);
      }
    }
    return text;
  };
  auto curl_text = [&] { return error_text(error[0] ? error : curl_easy_strerror(code)); };

  if (!t.final_head) {
    if (code == CURLE_OK) return std::string("no response");
    return curl_text();
  }
  HttpResponse response;
  response.status = t.status;
  if (t.body_skipped) return response;
  if (code != CURLE_OK) {
    response.body_error = t.callback_error.empty() ? curl_text() : t.callback_error;
    return response;
  }
  response.body = std::move(t.body);
  return response;
}

std::string_view http_reason_phrase(long status) {
  // The IANA registry of status codes.
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 102:
      return "Processing";
    case 103:
      return "Early Hints";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non-Authoritative Information";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 207:
      return "Multi-Status";
    case 208:
      return "Already Reported";
    case 226:
      return "IM Used";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Content Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Content";
    case 423:
      return "Locked";
    case 424:
      return "Failed Dependency";
    case 425:
      return "Too Early";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 506:
      return "Variant Also Negotiates";
    case 507:
      return "Insufficient Storage";
    case 508:
      return "Loop Detected";
    case 510:
      return "Not Extended";
    case 511:
      return "Network Authentication Required";
    default:
      return "<unknown status code>";
  }
}

}  // namespace platform
