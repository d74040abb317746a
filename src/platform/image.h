#pragma once
#include <optional>
#include <span>

#include "platform/icon.h"

namespace platform {

// Decodes a PNG into RGBA; nothing when the bytes are not a readable image.
std::optional<Icon> decode_png(std::span<const unsigned char> png);

}  // namespace platform
