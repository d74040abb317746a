#pragma once
// Tables that the build generates into the executable.
#include <span>

#include "platform/app.h"

namespace context {

// Asset path -> Brotli-compressed bytes; the one entry "/index.html" carries the page.
extern const std::span<const platform::EmbeddedAsset> EMBEDDED_ASSETS;
// The application icon (PNG), the source of the default window icon.
extern const std::span<const unsigned char> DEFAULT_ICON_PNG;

}  // namespace context
