#pragma once
#include "platform/app.h"

namespace platform::testing {

// Window tests only: reads JSON lines {"id":N,"js":"..."} on standard input, runs each
// script as an async function body in the page of the first configured window, and prints
// "@@reply {"id":N,"ok":...,"value":...}" on standard output.
void attach_test_control(App& app);

}  // namespace platform::testing
