#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/app.h"
#include "test_support.h"

namespace {

// In a copy of this test program started below, before any test: waits for a line on
// standard input, then prints what current_exe says, and ends.
const bool child_reported = [] {
  if (!std::getenv("NUBRIK_CURRENT_EXE_CHILD")) return false;
  std::string line;
  std::getline(std::cin, line);
  std::string error;
  auto exe = platform::current_exe(&error);
  std::cout << "@@" << (exe ? "path " + exe->string() : "error " + error) << std::endl;
  std::_Exit(0);
}();

// Runs a copy of this program, doing `change` to the copy while it runs; gives its report.
std::string report_after(const std::function<void(const std::filesystem::path&)>& change) {
  test_support::TempDir dir;
  std::filesystem::path copy = dir.path / "probe";
  std::filesystem::copy_file("/proc/self/exe", copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  int to_child[2], from_child[2];
  EXPECT_EQ(::pipe(to_child), 0);
  EXPECT_EQ(::pipe(from_child), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    ::setenv("NUBRIK_CURRENT_EXE_CHILD", "1", 1);
    ::execl(copy.c_str(), copy.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  ::usleep(200 * 1000);  // lets the child start running from the copy
  change(copy);
  EXPECT_EQ(::write(to_child[1], "go\n", 3), 3);
  ::close(to_child[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(from_child[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  ::close(from_child[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  auto at = out.find("@@");
  return at == std::string::npos ? out : out.substr(at + 2, out.find('\n', at) - at - 2);
}

TEST(CurrentExe, NamesTheRunningFileAndNotAFileThatTookItsPlace) {
  std::string kept = report_after([](const std::filesystem::path&) {});
  EXPECT_TRUE(kept.starts_with("path ") && kept.ends_with("/probe")) << kept;

  std::string deleted =
      report_after([](const std::filesystem::path& p) { std::filesystem::remove(p); });
  EXPECT_TRUE(deleted.starts_with("error the running executable is no longer at ")) << deleted;

  std::string replaced = report_after([](const std::filesystem::path& p) {
    std::filesystem::remove(p);
    test_support::spit(p, "another file");
  });
  EXPECT_TRUE(replaced.starts_with("error the running executable is no longer at ")) << replaced;
}

}  // namespace
