// Download and verify as install_update does it (GET, whole body in memory, size floor,
// SHA-256), timed from the request to the verdict, and the growth of the process's peak
// resident size that it caused.
//   update_bench URL SHA256 CA_FILE [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "updater/install.h"

namespace {

// The process's peak resident size so far, in kB (VmHWM).
long peak_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: update_bench URL SHA256 CA_FILE [RUNS]\n");
    return 2;
  }
  updater::InstallOptions options;
  options.ca_file = argv[3];
  int runs = argc > 4 ? std::atoi(argv[4]) : 1;
  const long peak_before = peak_kb();
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    updater::Download download = updater::download_update(argv[1], argv[2], options);
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    if (download.error) {
      std::fprintf(stderr, "failed: %s\n", download.error->c_str());
      return 1;
    }
    std::printf("download+verify %.1f ms %zu bytes\n", ms.count(), download.body.size());
  }
  std::printf("peak growth %ld kB\n", peak_kb() - peak_before);
  return 0;
}
