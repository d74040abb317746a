// Stand-in until the updater lands: both commands answer that updates are not available.
#include "updater/commands.h"

namespace updater {

platform::Outcome check_update() {
  return platform::failure("updates are not available in this build");
}

platform::Outcome install_update(platform::App&, const std::string&, const std::string&) {
  return platform::failure("updates are not available in this build");
}

}  // namespace updater
