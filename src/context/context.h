#pragma once
#include <span>

#include "platform/app.h"

namespace context {

struct VersionNumber {
  unsigned major = 0, minor = 0, patch = 0;
};
// The context's version, kept parsed ("1.8.0" -> 1, 8, 0).
VersionNumber context_version_number(const platform::Context& context);

// Builds every value of the application context, reading the default window icon.
platform::Context build_app_context(std::span<const platform::EmbeddedAsset> assets);
// The context of this executable: build_app_context over the embedded assets.
platform::Context create_app_context();

}  // namespace context
