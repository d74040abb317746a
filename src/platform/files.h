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
// folder) is replaced, never written through. What a killed writer left beside it is
// removed by the next write. The system's error text on failure.
std::optional<std::string> write_file_whole(const std::filesystem::path& path,
                                            std::string_view bytes, mode_t mode);

// True when the file is missing, or can be opened for reading and for writing right now
// and has a write permission bit (its permission bits are then put in `mode`); false when
// it exists but is read-only (for root too) or cannot be opened at the moment.
bool replaceable_or_missing(const std::filesystem::path& file, mode_t& mode);

// The whole content of a regular file, read without blocking on a FIFO or device planted
// at the path; nothing when it is missing, not a regular file, or cannot be read.
std::optional<std::string> read_file_whole(const std::filesystem::path& path);

// The path a write should go to so that a link stays a link: the link's final target
// (which may not exist yet) when `path` is a symbolic link of the user's own (and every
// link on the way is too), else `path` itself.
std::filesystem::path write_target(const std::filesystem::path& path);

}  // namespace platform
