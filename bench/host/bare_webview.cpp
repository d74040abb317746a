// The start-up floor: a bare GTK window (the application's size) with a web view that loads
// an empty page holding one inline script from a custom URI scheme. It prints the page's
// timing once the page has loaded ("@@timing {...}"), then idles until it is ended.
// With a file as its argument it serves that document instead (the application's assembled
// page, to tell the page's own cost from the host's).
// NUBRIK_HW_ACCEL=1 selects the ALWAYS acceleration policy, as in the test build (default NEVER),
// and with it painting on the CPU as the application does (src/platform/cpu_painting.cpp).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "page_timing.h"

namespace {

constexpr char PAGE[] =
    "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>bare</title></head>"
    "<body><script>window.firstScript = performance.now();</script></body></html>";

void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* page = static_cast<GBytes*>(data);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(page);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(page)),
                                   "text/html; charset=utf-8");
  g_object_unref(stream);
}

void print_timing(GObject* view, GAsyncResult* result, gpointer);

// The timing is complete only after the load event has returned: ask again until it is.
gboolean ask_timing(gpointer view) {
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), PAGE_TIMING_JS, -1, nullptr, nullptr,
                                      nullptr, print_timing, nullptr);
  return G_SOURCE_REMOVE;
}

void print_timing(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    std::fprintf(stderr, "bare_webview: %s\n", error->message);
    g_error_free(error);
    std::exit(1);
  }
  if (jsc_value_is_null(value)) {
    g_timeout_add(10, ask_timing, view);
  } else {
    char* json = jsc_value_to_json(value, 0);
    std::printf("@@timing %s\n", json);
    std::fflush(stdout);
    g_free(json);
  }
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) ask_timing(view);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GBytes* page = g_bytes_new_static(PAGE, sizeof PAGE - 1);
  if (argc > 1) {
    gchar* text = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(argv[1], &text, &size, &error)) {
      std::fprintf(stderr, "bare_webview: %s\n", error->message);
      return 1;
    }
    g_bytes_unref(page);
    page = g_bytes_new_take(text, size);
  }
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bare", serve, page, nullptr);

  const char* accel = std::getenv("NUBRIK_HW_ACCEL");
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   accel && std::string_view(accel) == "1"
                                                       ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                       : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (accel && std::string_view(accel) == "1") {
    webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  }
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings));
  g_object_unref(settings);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 308, 460);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_widget_set_size_request(GTK_WIDGET(view), 308, 460);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(view, "bare://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
