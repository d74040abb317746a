#pragma once
// The eight commands the page sends, picked by name.
#include "platform/app.h"

namespace host {

// Runs the command's handler; false for a name that is not a command.
bool dispatch_command(platform::App& app, platform::Invoke& call);

platform::Outcome hide_window(platform::App& app);
platform::Outcome set_window_title(platform::App& app, const std::string& title);
platform::Outcome get_settings(platform::App& app);
platform::Outcome set_panic_key(platform::App& app, const std::string& key);
platform::Outcome set_always_on_top(platform::App& app, bool enabled);
platform::Outcome set_start_minimized(platform::App& app, bool enabled);

}  // namespace host
