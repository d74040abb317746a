// The entry point: assembles the application, builds its context on a thread of its own
// and hands the main thread to the event loop.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "context/context.h"
#include "host/dispatch.h"
#include "host/window_control.h"
#include "platform/app.h"

#ifdef NUBRIK_TEST_CONTROL
#include "platform/testing/test_control.h"
#endif

namespace {

constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(101);
}

[[noreturn]] void run_app() {
  platform::Builder builder = platform::default_builder();
  platform::add_process_component(builder);
  platform::add_global_shortcut_component(builder, host::on_panic_key);
#ifdef NUBRIK_TEST_CONTROL
  platform::set_setup_hook(builder, [](platform::App& app) {
    host::setup_app(app);
    platform::testing::attach_test_control(app);
  });
#else
  platform::set_setup_hook(builder, host::setup_app);
#endif
  platform::set_command_handler(builder, host::dispatch_command);

  std::optional<platform::Context> context;
  bool creation_failed = false;
  auto thread_error = platform::run_on_thread("app-context", CONTEXT_THREAD_STACK, [&] {
    try {
#ifdef NUBRIK_TEST_CONTROL
      // Window tests check the fatal path of a failed creation.
      if (std::getenv("NUBRIK_TEST_FAIL_CONTEXT")) throw std::runtime_error("failed on request");
#endif
      context = context::create_app_context();
    } catch (...) {  // whatever fails in there ends the process the same way
      creation_failed = true;
    }
  });
  if (thread_error) fatal("unable to create thread with 8MiB stack: " + *thread_error);
  if (creation_failed || !context)
    fatal("the generated application context failed during its creation");

  platform::RunResult result = platform::build_and_run(std::move(builder), std::move(*context));
  if (result.error) fatal("error while running zuvo-bin: " + *result.error);
  std::fflush(nullptr);
  std::_Exit(result.exit_code);
}

}  // namespace

int main() { run_app(); }
