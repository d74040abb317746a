// The permission set: which framework commands the page of a window may call.
#include <algorithm>

#include "platform/app_internal.h"

namespace platform {

bool granted(const App& app, const std::string& command, const std::string& label) {
  return std::any_of(
      app.context.permissions.begin(), app.context.permissions.end(),
      [&](const Permission& p) { return p.command == command && p.window == label; });
}

}  // namespace platform
