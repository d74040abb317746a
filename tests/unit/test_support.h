#pragma once
// Temporary folders and file helpers for the unit tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/app.h"

namespace test_support {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "nubrik-unit-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spit(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A headless application whose data folder lives in a temporary XDG_CONFIG_HOME.
struct HeadlessApp : ::testing::Test {
  TempDir dir;
  platform::AppPtr app;
  std::filesystem::path file;  // where its settings.json goes
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    platform::Context c;
    c.identifier = "com.orvane.zuvobin";
    app = platform::create_headless_app(c);
    file = dir.path / "com.orvane.zuvobin" / "settings.json";
  }
};

}  // namespace test_support
