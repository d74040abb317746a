#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to `path` with the permission bits `mode`, through a new private file
// beside it that is synced and renamed over `path`: a reader never sees a partial
// file, and whatever was at `path` before (a file, or a link planted in a shared
// folder) is replaced, never written through. The system's error text on failure.
std::optional<std::string> write_file_whole(const std::filesystem::path& path,
                                            std::string_view bytes, mode_t mode);

// False when the file exists but cannot be opened for reading right now.
bool readable_or_missing(const std::filesystem::path& file);

}  // namespace platform
