// The script bridge: messages that the page posts to the host's handler, each answered
// once through the reply WebKit hands over with it.
#include "platform/app_internal.h"
#include "platform/bridge_message.h"

namespace platform {

namespace {

// Holds a reference to the reply and to its script context, since the answer may come long after
// the signal handler has returned.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  Window& window = *static_cast<Window*>(data);
  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};
  // The reply is handed back on the main thread, whichever thread answers.
  auto deliver = [pending](const Outcome& outcome) {
    nlohmann::json r = outcome.ok ? nlohmann::json{{"ok", true}, {"value", outcome.value}}
                                  : nlohmann::json{{"ok", false}, {"error", outcome.error}};
    // Invalid UTF-8 in an outcome is replaced; the default handling would throw and leave the page
    // without an answer.
    std::string text = r.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    on_main_thread([pending, text] {
      JSCValue* v = jsc_value_new_string(pending->js, text.c_str());
      webkit_script_message_reply_return_value(pending->reply, v);
      g_object_unref(v);
      webkit_script_message_reply_unref(pending->reply);
      g_object_unref(pending->js);
      // Freed with the delivery, which relies on the responder delivering at most once.
      delete pending;
    });
  };
  Responder responder = make_responder(deliver);
  if (!jsc_value_is_string(value)) {
    respond(responder, failure("malformed bridge message"));
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  std::string message(text ? text : "");
  g_free(text);
  handle_page_message(window, message, responder);
  return TRUE;
}

}  // namespace

void connect_bridge(Window& window, WebKitUserContentManager* ucm) {
  const std::string& handler = window.app->context.bridge.handler;
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, handler.c_str(),
                                                                         nullptr);
  // The signal detail limits the connection to this handler's messages. The window's address is
  // passed along, so the window must outlive the connection.
  std::string signal = "script-message-with-reply-received::" + handler;
  g_signal_connect(ucm, signal.c_str(), G_CALLBACK(on_script_message), &window);
}

// Checks the view's current address before decoding anything, so a view that has moved to a
// foreign page cannot reach a command. Each refusal answers the responder and returns at once.
void handle_page_message(Window& window, const std::string& text, const Responder& responder) {
  if (!is_app_uri(*window.app, webkit_web_view_get_uri(window.view))) {
    respond(responder, failure("messages from this origin are refused"));
    return;
  }
  std::optional<PageMessage> msg = decode_page_message(text);
  if (!msg) {
    respond(responder, failure("malformed bridge message"));
    return;
  }
  Invoke call;
  call.command = std::move(msg->command);
  call.args = std::move(msg->args);
  call.responder = responder;
  // Framework commands carry a component prefix and are checked against the permission set.
  if (call.command.find('.') != std::string::npos) {
    if (!granted(*window.app, call.command, window.label)) {
      respond(responder, failure("command " + call.command + " not allowed for window " +
                                 window.label + " by the permission set"));
      return;
    }
    respond(responder, framework_command(window, call));
    return;
  }
  App& app = *window.app;
  // A handler that returns true has taken over the answer and may give it later from another
  // thread. Only a missing handler or a false return is answered here, so a handler returning
  // false must not have answered already.
  if (!app.builder.command_handler || !app.builder.command_handler(app, call))
    respond(responder, failure("command " + call.command + " not found"));
}

}  // namespace platform
