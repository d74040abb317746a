// Works around glibc's malloc keeping what a worker thread freed: each worker allocates in an
// arena of its own, and glibc gives an arena's free pages back only when they lie at its top.
// The update check at page start (a TLS handshake with the system's certificate store) leaves
// ~4 MB free but resident in its worker's arena for as long as the application runs, which is
// mostly hidden in the tray. Measured with glibc 2.36 (Debian 12): host PSS 80.9 MB 5 s after
// start, 75.0 MB after malloc_trim(0) (bench/host/run.sh memory; bench/README.md). It can go
// if glibc comes to trim arenas by itself. A trim threshold that the user set
// (MALLOC_TRIM_THRESHOLD_, or glibc.malloc.trim_threshold in GLIBC_TUNABLES) wins.
#include "platform/freed_memory.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool user_sets_trimming() {
  if (std::getenv("MALLOC_TRIM_THRESHOLD_")) return true;
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  return tunables && std::strstr(tunables, "glibc.malloc.trim_threshold");
}

}  // namespace

void return_freed_memory() {
  static const bool user_decides = user_sets_trimming();
  if (!user_decides) malloc_trim(0);
}

}  // namespace platform
