#pragma once
// The two update commands, run by the dispatcher as tasks on the worker pool.
#include <string>

#include "platform/app.h"

namespace updater {

// Null when nothing newer is published, else the update info {version, notes, url, sha256}.
platform::Outcome check_update();
// On success the process ends (exit code 0) and this never returns.
platform::Outcome install_update(platform::App& app, const std::string& url,
                                 const std::string& sha256);

}  // namespace updater
