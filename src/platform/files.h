#pragma once
#include <filesystem>
#include <string_view>

namespace platform {

// Replaces `file` with `text` through a temporary file beside it and a rename, so a
// failed write never leaves a shortened file. False on any failure.
bool replace_file(const std::filesystem::path& file, std::string_view text);
// False when the file exists but cannot be opened for reading right now.
bool readable_or_missing(const std::filesystem::path& file);

}  // namespace platform
