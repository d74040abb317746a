// The HTTPS client on libsoup 3, which the web view's library loads into the process
// anyway, with TLS from GLib's networking module.
#include "platform/http.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform {

// Each client has a main context of its own: its requests run there, on the calling
// thread, whatever the application's event loop is doing.
struct HttpHandle {
  // Both are owned and released by HttpHandleDeleter, the session first, because ending its work
  // still needs the context.
  GMainContext* context = nullptr;
  SoupSession* session = nullptr;
};

namespace {

// Counted per http_get call: the tenth redirect is still followed, the eleventh ends in an error.
constexpr int kMaxRedirects = 10;
constexpr const char* kMalformed = "URL using bad/illegal format or missing URL";
constexpr auto kUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);

// The client's context as the calling thread's default while it is used.
struct OnContext {
  GMainContext* context;
  // GIO delivers the result of an asynchronous call to the context that was the thread's default
  // when the call began. Without this push the results would go elsewhere and wait() would never
  // see them. Pushes and pops must nest, hence a scope object that cannot be copied.
  explicit OnContext(GMainContext* c) : context(c) { g_main_context_push_thread_default(c); }
  ~OnContext() { g_main_context_pop_thread_default(context); }
  OnContext(const OnContext&) = delete;
  OnContext& operator=(const OnContext&) = delete;
};

// One asynchronous step, waited for on the client's context.
struct Step {
  // An owned reference; null means that the step has not finished yet, which is what wait() tests.
  GAsyncResult* result = nullptr;
  ~Step() {
    if (result) g_object_unref(result);
  }
};

void step_done(GObject*, GAsyncResult* result, gpointer data) {
  // GIO lends the result only for the length of the callback, and the matching finish function is
  // called later, so a reference is kept.
  static_cast<Step*>(data)->result = G_ASYNC_RESULT(g_object_ref(result));
}

// Sleeps until a source of the context is ready and runs it. The deadline's timer is on the same
// context, so it can fire in here; it cancels the step, which then still completes, with an error.
// A Step must stay in place until this returns, as the callback writes into it.
void wait(GMainContext* context, const Step& step) {
  while (!step.result) g_main_context_iteration(context, TRUE);
}

// One total deadline per request: connecting, every redirect, the head and the body.
struct Deadline {
  GCancellable* cancel = g_cancellable_new();
  GSource* source = nullptr;
  gint64 start = g_get_monotonic_time();
  bool expired = false;

  // A timeout of zero or less attaches no timer, so the request has no deadline. The timer's
  // callback keeps a pointer to this object, which therefore must not be copied or moved.
  Deadline(GMainContext* context, std::chrono::milliseconds timeout) {
    if (timeout.count() <= 0) return;
    source = g_timeout_source_new(static_cast<guint>(timeout.count()));
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          auto* d = static_cast<Deadline*>(data);
          // Remembered apart from the cancellation, so that the error text can name the timeout
          // instead of a plain "cancelled".
          d->expired = true;
          g_cancellable_cancel(d->cancel);
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(source, context);
  }
  ~Deadline() {
    if (source) {
      // The context holds a reference of its own, so dropping ours would not stop the timer;
      // destroying it detaches it before this object goes away.
      g_source_destroy(source);
      g_source_unref(source);
    }
    g_object_unref(cancel);
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  // The clock counts microseconds, hence the division. A negative length means unknown and is left
  // out: 500 bytes of 2000 after 30000 ms read "Operation timed out after 30000 milliseconds with
  // 500 out of 2000 bytes received".
  std::string text(size_t received, goffset length) const {
    std::string got = std::to_string(received);
    if (length >= 0) got += " out of " + std::to_string(length);
    return "Operation timed out after " + std::to_string((g_get_monotonic_time() - start) / 1000) +
           " milliseconds with " + got + " bytes received";
  }
};

// What is known of the peer's certificate for one request: filled by the signal handler when the
// handshake finds a problem, and by verify_peer once there is a response. Nonzero `errors` selects
// the certificate text for the failure.
struct Certificate {
  GTlsCertificate* peer = nullptr;
  GTlsCertificateFlags errors = GTlsCertificateFlags(0);
  ~Certificate() {
    if (peer) g_object_unref(peer);
  }
};

// libsoup emits this signal only for a certificate that failed verification, so the handler just
// records why.
gboolean on_accept_certificate(SoupMessage*, GTlsCertificate* peer, GTlsCertificateFlags errors,
                               gpointer data) {
  auto* c = static_cast<Certificate*>(data);
  // Only the first certificate is referenced, which matches the single unref in the destructor.
  if (!c->peer) c->peer = G_TLS_CERTIFICATE(g_object_ref(peer));
  c->errors = errors;
  return FALSE;  // refused; the system's (or the given) trust decides alone
}

// Compares the names only, not the signature; the result does no more than choose the wording of
// an error.
bool self_signed(GTlsCertificate* cert) {
  if (!cert) return false;
  char* subject = g_tls_certificate_get_subject_name(cert);
  char* issuer = g_tls_certificate_get_issuer_name(cert);
  bool same = subject && issuer && g_strcmp0(subject, issuer) == 0;
  g_free(subject);
  g_free(issuer);
  return same;
}

// Several flags can be set at once and the first match wins: a certificate both expired and from
// an unknown issuer is reported as the issuer problem. The host name is used only for the identity
// mismatch.
std::string certificate_problem(const Certificate& c, const char* host) {
  const std::string prefix = "SSL certificate problem: ";
  if (c.errors & G_TLS_CERTIFICATE_UNKNOWN_CA) {
    return prefix + (self_signed(c.peer) ? "self-signed certificate"
                                         : "unable to get local issuer certificate");
  }
  if (c.errors & G_TLS_CERTIFICATE_EXPIRED) return prefix + "certificate has expired";
  if (c.errors & G_TLS_CERTIFICATE_NOT_ACTIVATED) return prefix + "certificate is not yet valid";
  if (c.errors & G_TLS_CERTIFICATE_REVOKED) return prefix + "certificate revoked";
  if (c.errors & G_TLS_CERTIFICATE_INSECURE) return prefix + "insecure certificate algorithm";
  if (c.errors & G_TLS_CERTIFICATE_BAD_IDENTITY) {
    return std::string("SSL: no alternative certificate subject name matches target host name '") +
           (host ? host : "") + "'";
  }
  return prefix + "the certificate could not be verified";
}

// The certificate of the connection checked again against this client's own trust: the
// TLS module resumes sessions process-wide, across clients with another trust, and a
// resumed session is not verified again.
GTlsCertificateFlags verify_peer(SoupSession* session, SoupMessage* msg, GUri* uri,
                                 Certificate& certificate) {
  GTlsCertificate* peer = soup_message_get_tls_peer_certificate(msg);
  // Having no certificate, or no trust database to check it with, counts as an error and not as a
  // pass.
  if (!peer) return G_TLS_CERTIFICATE_GENERIC_ERROR;
  if (!certificate.peer) certificate.peer = G_TLS_CERTIFICATE(g_object_ref(peer));
  GTlsDatabase* trust = soup_session_get_tls_database(session);
  if (!trust) return G_TLS_CERTIFICATE_UNKNOWN_CA;
  int port = g_uri_get_port(uri);
  // The identity makes the check cover the host name as well as the chain. An address without a
  // port is taken as 443.
  GSocketConnectable* identity =
      g_network_address_new(g_uri_get_host(uri), static_cast<guint16>(port > 0 ? port : 443));
  GTlsCertificateFlags errors =
      g_tls_database_verify_chain(trust, peer, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity,
                                  nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, nullptr);
  g_object_unref(identity);
  return errors;
}

// True for an empty text too; http_get treats a blank Location as if there were none.
bool blank(const char* text) {
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t') return false;
  return true;
}

// Why an address cannot be asked, if it cannot: only HTTPS, for redirects too.
std::optional<std::string> refused(GUri* uri) {
  // The host is looked at first, so an address with neither a host nor the https scheme is called
  // malformed rather than unsupported.
  const char* host = g_uri_get_host(uri);
  if (!host || !*host) return std::string(kMalformed);
  const char* scheme = g_uri_get_scheme(uri);
  if (g_ascii_strcasecmp(scheme, "https") != 0)
    return std::string("Protocol \"") + scheme + "\" not supported";
  return std::nullopt;
}

// Takes over the caller's reference to the stream, which must not be used afterwards. A failure to
// close is ignored, but the end is waited for, because the callback writes into the local Step.
void close_stream(GMainContext* context, GInputStream* stream, GCancellable* cancel) {
  Step closed;
  g_input_stream_close_async(stream, G_PRIORITY_DEFAULT, cancel, step_done, &closed);
  wait(context, closed);
  g_input_stream_close_finish(stream, closed.result, nullptr);
  g_object_unref(stream);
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
    // Only a complete escape is decoded: "a%2Fb" becomes "a/b", while "50%" and "%zz" are copied
    // as they stand. The index test keeps both digits inside the text.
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
  // An empty secret would be found at every position.
  if (secret.empty()) return;
  // The search goes on behind the three asterisks just put in; otherwise a secret that itself
  // consists of asterisks would be found again without end.
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
    text.replace(at, secret.size(), "***");
  }
}

}  // namespace

// Masks in `text` the user info that `url` carries. For "me:a%2Fb@host" the secrets are
// "me:a%2Fb", "me:a/b", "a%2Fb" and "a/b", since a message may quote the raw or the decoded form.
// A url without a password leaves the text unchanged.
std::string redact_url_credentials(std::string text, const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string_view authority(url.data() + start,
                             (end == std::string::npos ? url.size() : end) - start);
  // The last "@" ends the user info, so an unescaped one inside the password still counts as part
  // of it.
  size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return text;
  std::string_view userinfo = authority.substr(0, at);
  // The first colon ends the user name; later ones belong to the password.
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

void HttpHandleDeleter::operator()(HttpHandle* handle) const {
  if (!handle) return;
  {
    // The scope closes before the context is released below, since the pop still needs it.
    OnContext on(handle->context);
    soup_session_abort(handle->session);
    g_object_unref(handle->session);
    // Runs what is ready without blocking, so that the aborted work can finish its callbacks while
    // the context still exists.
    while (g_main_context_iteration(handle->context, FALSE)) {
    }
  }
  g_main_context_unref(handle->context);
  delete handle;
}

std::variant<HttpClient, std::string> build_http_client(HttpClientBuilder builder) {
  // Trust: the given file, else the file that SSL_CERT_FILE names, else the system's store.
  std::optional<std::filesystem::path> trust_file = builder.ca_file;
  // An empty variable counts as unset.
  if (const char* env = std::getenv("SSL_CERT_FILE"); !trust_file && env && *env) trust_file = env;
  std::string ca_file;
  if (trust_file) {
    std::error_code ec;  // the TLS module takes only absolute paths
    std::filesystem::path absolute = std::filesystem::absolute(*trust_file, ec);
    ca_file = (ec ? *trust_file : absolute).string();
  }
  // Owned from here on, so the early return for a bad certificate file releases everything. `on`
  // is declared after it and is therefore popped before the handle is destroyed.
  auto handle = std::unique_ptr<HttpHandle, HttpHandleDeleter>(new HttpHandle);
  handle->context = g_main_context_new();
  OnContext on(handle->context);
  handle->session = soup_session_new();
  // The body as the server sent it, with no Accept-Encoding asked for.
  soup_session_remove_feature_by_type(handle->session, SOUP_TYPE_CONTENT_DECODER);
  soup_session_set_timeout(handle->session, 0);  // the request's own deadline bounds it
  if (!builder.user_agent.empty())
    soup_session_set_user_agent(handle->session, builder.user_agent.c_str());
  if (!ca_file.empty()) {
    GError* error = nullptr;
    // The file is loaded now, so an unreadable one fails the building of the client and not its
    // first request.
    GTlsDatabase* trust = g_tls_file_database_new(ca_file.c_str(), &error);
    if (!trust) {
      std::string text = "error setting certificate file: " + ca_file +
                         (error ? std::string(": ") + error->message : "");
      g_clear_error(&error);
      return text;
    }
    // The session keeps its own reference, so ours is dropped.
    soup_session_set_tls_database(handle->session, trust);
    g_object_unref(trust);
  }
  HttpClient client;
  // Moved last, after the user agent has been read; http_get takes the timeout from these
  // settings.
  client.settings = std::move(builder);
  client.handle = std::move(handle);
  return client;
}

// Gives a text when no usable response came, and an HttpResponse once a final status is known,
// whatever that status is. A body that breaks off is reported in `body_error` beside the status.
// Blocks the calling thread until the end; each turn of the loop asks one address.
std::variant<HttpResponse, std::string> http_get(HttpClient& client, const std::string& url,
                                                 const std::vector<HttpHeader>& headers,
                                                 const HttpBodyWatcher& watch_body) {
  std::vector<std::string> addresses = {url};  // every address asked, for the redaction
  // A message may quote any address on the way, and a redirect can carry credentials of its own,
  // so the text is cleaned against all of them.
  auto error_text = [&](std::string text) {
    for (const std::string& address : addresses)
      text = redact_url_credentials(std::move(text), address);
    return text;
  };
  // The library takes the address as a C string, where a NUL would cut it short and ask
  // for another address.
  if (url.find('\0') != std::string::npos) return std::string(kMalformed);
  GError* error = nullptr;
  // `uri` is owned here: each way out of the loop must release it, and a redirect replaces it.
  GUri* uri = g_uri_parse(url.c_str(), kUriFlags, &error);
  if (!uri) {
    g_clear_error(&error);
    return std::string(kMalformed);
  }
  HttpHandle& h = *client.handle;
  OnContext on(h.context);
  // Made once, outside the loop, so redirects share the time instead of starting it anew. It is
  // destroyed before `on` and before the context can go.
  Deadline deadline(h.context, client.settings.timeout);

  for (int redirects = 0;;) {
    if (auto problem = refused(uri)) {
      g_uri_unref(uri);
      return error_text(*problem);
    }
    SoupMessage* msg = soup_message_new_from_uri(SOUP_METHOD_GET, uri);
    if (!msg) {
      g_uri_unref(uri);
      return std::string(kMalformed);
    }
    soup_message_add_flags(msg, SOUP_MESSAGE_NO_REDIRECT);  // followed here, up to 10
    SoupMessageHeaders* request_headers = soup_message_get_request_headers(msg);
    // Replacing means that a given header takes the place of one with the same name; of two equal
    // names in the list the last one stays.
    for (const auto& header : headers)
      soup_message_headers_replace(request_headers, header.name.c_str(), header.value.c_str());
    Certificate certificate;
    g_signal_connect(msg, "accept-certificate", G_CALLBACK(on_accept_certificate), &certificate);

    Step sent;
    soup_session_send_async(h.session, msg, G_PRIORITY_DEFAULT, deadline.cancel, step_done, &sent);
    wait(h.context, sent);
    GInputStream* body = soup_session_send_finish(h.session, sent.result, &error);
    // The handler points at a local variable, while the session may hold the message for longer.
    g_signal_handlers_disconnect_by_data(msg, &certificate);
    if (!body) {
      // The order matters: an expired deadline shows up as a cancellation, and a refused
      // certificate as a general TLS error, so both are asked before GLib's own text. Nothing has
      // been received yet, hence 0 and an unknown length.
      std::string text = deadline.expired ? deadline.text(0, -1)
                         : certificate.errors
                             ? certificate_problem(certificate, g_uri_get_host(uri))
                         : error ? error->message
                                 : "no response";
      g_clear_error(&error);
      g_object_unref(msg);
      g_uri_unref(uri);
      return error_text(text);
    }
    // Done for each address before its status, its Location or its body is used.
    certificate.errors = verify_peer(h.session, msg, uri, certificate);
    if (certificate.errors) {
      std::string text = certificate_problem(certificate, g_uri_get_host(uri));
      close_stream(h.context, body, deadline.cancel);
      g_object_unref(msg);
      g_uri_unref(uri);
      return error_text(text);
    }
    const guint status = soup_message_get_status(msg);
    SoupMessageHeaders* response_headers = soup_message_get_response_headers(msg);
    const char* location = soup_message_headers_get_one(response_headers, "Location");
    // A 3xx without a usable Location, such as 304, is no redirect and is returned below as a
    // plain status.
    if (status >= 300 && status < 400 && location && !blank(location)) {
      // A relative Location is resolved against the current address, so this must come before
      // `uri` is released. At the limit nothing is parsed, so there is nothing to free.
      GUri* next = redirects < kMaxRedirects
                       ? g_uri_parse_relative(uri, location, kUriFlags, nullptr)
                       : nullptr;
      // Copied before the message that owns the text is released. The resolved form is added
      // below, as an error could quote either.
      addresses.push_back(location);
      close_stream(h.context, body, deadline.cancel);
      g_object_unref(msg);
      g_uri_unref(uri);
      // Tested before the null check, because `next` is null in this case too and would be
      // reported as malformed.
      if (redirects == kMaxRedirects) {
        return error_text("Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed");
      }
      if (!next) return error_text(kMalformed);
      char* next_text = g_uri_to_string(next);
      addresses.emplace_back(next_text);
      g_free(next_text);
      uri = next;
      ++redirects;
      continue;
    }
    g_uri_unref(uri);

    HttpResponse response;
    response.status = status;
    if (status < 200 || status > 299) {  // the body of a failure is not wanted
      close_stream(h.context, body, deadline.cancel);
      g_object_unref(msg);
      return response;
    }
    // Known only when the server declared a Content-Length; with -1 the end of the stream is
    // simply the end of the body.
    const goffset length =
        soup_message_headers_get_encoding(response_headers) == SOUP_ENCODING_CONTENT_LENGTH
            ? soup_message_headers_get_content_length(response_headers)
            : -1;
    if (length > 0) {
      try {
        response.body.reserve(static_cast<size_t>(length));  // one allocation for large bodies
      } catch (const std::exception&) {
        // growing as the body comes still works, or fails there with a text
      }
    }
    std::vector<char> buffer(256 * 1024);
    for (;;) {
      Step read;
      // The buffer and `read` must stay untouched until wait() returns, since the operation writes
      // into both.
      g_input_stream_read_async(body, buffer.data(), buffer.size(), G_PRIORITY_DEFAULT,
                                deadline.cancel, step_done, &read);
      wait(h.context, read);
      gssize n = g_input_stream_read_finish(body, read.result, &error);
      const size_t received = response.body.size();
      const bool short_of_length = length >= 0 && static_cast<goffset>(received) < length;
      // An end of stream before the declared length is an error: with 1000 declared and 600
      // received the text says that 400 bytes remain. The same text is used when a read fails
      // short of a known length, unless the deadline has expired.
      if (n < 0 || (n == 0 && short_of_length)) {
        std::string text = deadline.expired ? deadline.text(received, length)
                           : short_of_length
                               ? "transfer closed with " +
                                     std::to_string(length - static_cast<goffset>(received)) +
                                     " bytes remaining to read"
                           : error ? error->message
                                   : "the response body could not be read";
        g_clear_error(&error);
        response.body_error = error_text(text);
        break;
      }
      if (n == 0) break;
      try {
        response.body.append(buffer.data(), static_cast<size_t>(n));
      } catch (const std::exception&) {
        response.body_error = "out of memory while reading the response body";
        break;
      }
      // Runs on the calling thread, in order, after the piece was stored. The view is good only
      // during the call, as the next read overwrites the buffer, and pieces already shown are not
      // taken back if a later read fails.
      if (watch_body) watch_body(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
    close_stream(h.context, body, deadline.cancel);
    g_object_unref(msg);
    // A partial body is never handed out: with `body_error` set the body is empty.
    if (response.body_error) response.body.clear();
    return response;
  }
}

// For example "404 Not Found"; a number that is not listed, such as 299, gives "299 <unknown
// status code>".
std::string http_status_text(long status) {
  return std::to_string(status) + " " + std::string(http_reason_phrase(status));
}

// The views point at string literals, so they stay valid for as long as the program runs.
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
      // Never empty, so the callers can join it to the number without a test.
      return "<unknown status code>";
  }
}

}  // namespace platform
