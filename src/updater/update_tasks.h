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

// The dispatcher's handlers: each hands the pending call to a task on the worker pool and
// returns at once; the task sends the reply (install reads its arguments there too).
void spawn_check_update(platform::App& app, platform::Invoke& call);
void spawn_install_update(platform::App& app, platform::Invoke& call);

}  // namespace updater
