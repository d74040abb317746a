// Workaround: with the accelerated compositor on (hardware acceleration policy ALWAYS,
// which a translucent window under a compositor needs), WebKitGTK 2.50 (measured with
// 2.50.6 on Debian 12) paints the page's layers and the 2D canvas with Skia on the GPU.
// Without a GPU that is software GL (llvmpipe): on these machines the web process then
// held ~227 MB PSS against ~131 MB for a bare web view with the same policy, and a full
// redraw of the page's canvas took ~2.4 ms against ~0.35 ms on the CPU (bench/host/run.sh
// memory, with and without COMPOSITOR=1; figures in bench/README.md). Painting with Skia
// on the CPU and a non-accelerated canvas keeps the compositor, and with it translucency
// that is exact (the window tests' opacity round trip under a compositor).
//
// It can go once WebKitGTK picks CPU painting by itself when GL is software (or once the
// machines this runs on have a GPU and the benchmark shows GPU painting is no worse):
// remove it, rerun COMPOSITOR=1 bench/host/run.sh memory and the window tests.
#include "platform/cpu_painting.h"

namespace platform {

void paint_on_cpu(WebKitSettings* settings) {
  webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
  // Read by the web process when it starts; a value the user set wins.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

}  // namespace platform
