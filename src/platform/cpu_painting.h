#pragma once
#include <webkit2/webkit2.h>

namespace platform {

// Paint a web view that uses the accelerated compositor on the CPU; see cpu_painting.cpp.
// Call before the first web process starts.
void paint_on_cpu(WebKitSettings* settings);

}  // namespace platform
