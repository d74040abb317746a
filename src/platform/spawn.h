#pragma once
// Starting a process that outlives this one.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts `argv` (argv[0] a full path) in a session of its own, with the standard
// streams on /dev/null and no other descriptor inherited, and does not wait for it: it
// is no child of this process. The system's error text when it cannot be started.
std::optional<std::string> spawn_detached(const std::vector<std::string>& argv);

}  // namespace platform
