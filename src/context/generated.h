#pragma once
// Values generated from config/: product data, windows, bridge scripts, permissions.
#include <string>
#include <vector>

#include "platform/app.h"

namespace context {

extern const char* const PACKAGE_NAME;
extern const char* const AUTHORS;
extern const char* const DESCRIPTION;
extern const char* const FRONTEND_DIST;
extern const std::vector<std::string> PACKAGING_ICONS;

// Everything of the context that the configuration fixes; no icon, no assets.
platform::Context generated_context();

}  // namespace context
