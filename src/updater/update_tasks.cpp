#include "updater/update_tasks.h"

namespace updater {

void spawn_check_update(platform::App& app, platform::Invoke& call) {
  platform::spawn_task(app, [r = call.responder] { platform::respond(r, check_update()); });
}

void spawn_install_update(platform::App& app, platform::Invoke& call) {
  platform::App* a = &app;
  platform::spawn_task(app, [a, call] {
    auto url = platform::arg_string(call, "url");
    if (!url) return;
    auto sha256 = platform::arg_string(call, "sha256");
    if (!sha256) return;
    platform::respond(call.responder, install_update(*a, *url, *sha256));
  });
}

}  // namespace updater
