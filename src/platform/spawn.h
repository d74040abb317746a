#pragma once
// Handing files to another process: writing a program or script whole, and starting a
// process that outlives this one.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes `bytes` to `path` with the permission bits `mode`, through a new private file
// beside it that is synced and renamed over `path`: a reader never sees a partial
// file, and whatever was at `path` before (a file, or a link planted in a shared
// folder) is replaced, never written through. The system's error text on failure.
std::optional<std::string> write_file_whole(const std::filesystem::path& path,
                                            std::string_view bytes, mode_t mode);

// Starts `argv` (argv[0] a full path) in a session of its own, with the standard
// streams on /dev/null and no other descriptor inherited, and does not wait for it: it
// is no child of this process. The system's error text when it cannot be started.
std::optional<std::string> spawn_detached(const std::vector<std::string>& argv);

}  // namespace platform
