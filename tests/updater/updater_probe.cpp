// Stand-in application for the swap tests.
//   updater_probe install URL SHA256   installs through install_update, as the dispatcher
//                                      runs it; prints the failure and exits 1 if it returns
//   updater_probe                      appends "started SHA256-OF-ITS-OWN-FILE pid PID" to the
//                                      file that NUBRIK_PROBE_LOG names (with " ignores SIGINT"
//                                      or " ignores SIGQUIT" before " pid" when it was started
//                                      so), then runs until SIGTERM (a minute at most) like an
//                                      application would; a copy whose file ends with
//                                      EXIT_AT_ONCE exits with code 3 instead
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "platform/app.h"
#include "platform/digest.h"
#include "updater/update_tasks.h"

namespace {
constexpr std::string_view EXIT_AT_ONCE = "\nnubrik probe: exit at once\n";
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "install") {
    platform::AppPtr app = platform::create_headless_app({});
    platform::Outcome outcome = updater::install_update(*app, argv[2], argv[3]);
    std::printf("failed: %s\n", outcome.error.c_str());
    return 1;
  }
  std::ifstream self("/proc/self/exe", std::ios::binary);
  std::ostringstream bytes;
  bytes << self.rdbuf();
  const char* log = std::getenv("NUBRIK_PROBE_LOG");
  if (!log) return 2;
  std::string line = "started " + platform::sha256_hex(bytes.str());
  for (auto [signal, name] : {std::pair{SIGINT, "SIGINT"}, std::pair{SIGQUIT, "SIGQUIT"}}) {
    struct sigaction action = {};
    if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
      line += std::string(" ignores ") + name;
    }
  }
  std::ofstream(log, std::ios::app) << line << " pid " << ::getpid() << "\n";
  if (bytes.str().ends_with(EXIT_AT_ONCE)) return 3;
  ::alarm(60);
  ::pause();
  return 0;
}
