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

// True when the file is missing, or can be opened for reading and for writing right now
// (its permission bits are then put in `mode`); false when it exists but is read-only or
// cannot be opened at the moment.
bool replaceable_or_missing(const std::filesystem::path& file, mode_t& mode);

}  // namespace platform
