// The page's address scheme: the embedded assets served to the web views, and the
// application's own origin.
#include "platform/app_internal.h"

namespace platform {

namespace {

// Answers one page request from the embedded table. Because the lookup falls back to index.html,
// an unknown path normally gets that page; the error is for a table without it or for data that
// does not decompress.
void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  App& app = *static_cast<App*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const EmbeddedAsset* asset = find_asset(app.context.assets, path ? path : "");
  std::optional<std::string> body = asset ? decompress_asset(*asset) : std::nullopt;
  if (!body) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  // The text moves to the heap because WebKit may read the stream after this function returns; the
  // bytes object deletes it with its last reference.
  auto* text = new std::string(std::move(*body));
  GBytes* bytes = g_bytes_new_with_free_func(
      text->data(), text->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, text);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                   "text/html; charset=utf-8");
  // Drops only this function's references; the request and the stream keep their own as long as
  // they need them.
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

std::string app_origin(const App& app) {
  return app.context.bridge.scheme + "://" + app.context.bridge.host;
}

bool is_app_uri(const App& app, const char* uri) {
  if (!uri) return false;
  const std::string origin = app_origin(app);
  return uri == origin || std::string_view(uri).starts_with(origin + "/");
}

WebKitWebContext* make_web_context(App& app) {
  const std::string id = app.context.identifier;
  char* data_dir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
  char* cache_dir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(data);
  // The context holds its own reference to the data manager.
  g_object_unref(data);
  const char* scheme = app.context.bridge.scheme.c_str();
  // The application's address goes to each later request, so the application must outlive this
  // context.
  webkit_web_context_register_uri_scheme(ctx, scheme, serve_asset, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  return ctx;
}

}  // namespace platform
