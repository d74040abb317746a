// The executable swap for real: a stand-in application installs a new build of itself
// through install_update and ends; the script moves the builds and starts the new one.
#include <gtest/gtest.h>

#include <thread>

#include "fixture.h"
#include "platform/digest.h"
#include "updater/install.h"
#include "updater/swap_script.h"

namespace {

namespace fs = updater_test::fs;
using updater_test::eventually;
using updater_test::read_file;
using updater_test::server;
using updater_test::write_file;

// Names that a script which quoted its paths badly would misread.
const std::string TRICKY = "it's $(touch pwned) `touch pwned` \"q\" ; & \n \xff";

struct Install {
  fs::path folder, app, cur, temp, log;
};

Install stand_in(std::string_view name, bool with_probe = true) {
  Install i;
  i.folder = updater_test::temp_folder(name);
  i.app = i.folder / ("app " + TRICKY);
  i.cur = i.app / "nubrik";
  i.temp = i.folder / ("tmp " + TRICKY);
  i.log = i.folder / "started.log";
  fs::create_directories(i.app);
  fs::create_directories(i.temp);
  if (with_probe) {
    fs::copy_file(UPDATER_PROBE, i.cur);
    fs::permissions(i.cur, fs::perms(0755));
  }
  return i;
}

std::map<std::string, std::string> probe_env(const Install& i) {
  return {{"SSL_CERT_FILE", server().ca().string()},
          {"TMPDIR", i.temp.string()},
          {"XDG_RUNTIME_DIR", ""},  // so the temporary folder is TMPDIR
          {"NUBRIK_PROBE_LOG", i.log.string()}};
}

// A stand-in that only notes that it was started.
std::string noting_program(const fs::path& log, std::string_view note) {
  return "#!/bin/sh\necho " + std::string(note) + " >>" + updater::shell_quote(log.native()) + "\n";
}

std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path().filename());
  return found;
}

bool gone(const fs::path& p) { return !fs::exists(fs::symlink_status(p)); }

TEST(Swap, ReplacesTheRunningExecutableAndStartsTheNewBuild) {
  Install i = stand_in("swap");
  // The new build: the stand-in itself, grown past the size floor (trailing bytes do
  // not keep it from running), so its start can be told apart by its checksum.
  std::string build = read_file(UPDATER_PROBE) + updater_test::filler(1'500'000, 9);
  const std::string sha256 = platform::sha256_hex(build);
  server().put("new-build", build);
  // Leftovers of an earlier attempt, and a link planted where the script goes.
  const fs::path next = i.cur.native() + ".new", old = i.cur.native() + ".old";
  const fs::path script = i.temp / "nubrik_update.sh", victim = i.folder / "victim";
  write_file(next, "an earlier download");
  write_file(old, "an earlier old build");
  write_file(victim, "not for the script");
  fs::create_symlink(victim, script);

  updater_test::Run run = updater_test::run(
      {i.cur.string(), "install", server().file_url("new-build"), sha256}, probe_env(i));
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "");  // install_update never returned
  EXPECT_EQ(read_file(victim), "not for the script");

  EXPECT_TRUE(eventually([&] { return read_file(i.log) == "started " + sha256 + "\n"; }, 20))
      << read_file(i.log);
  EXPECT_TRUE(eventually([&] { return gone(old) && gone(script); }, 20));
  EXPECT_EQ(read_file(i.cur), build);
  EXPECT_TRUE(gone(next));
  EXPECT_EQ(entries(i.app), std::vector<fs::path>{"nubrik"});
  EXPECT_TRUE(fs::is_empty(i.temp));
  EXPECT_NE(fs::status(i.cur).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_TRUE(gone(fs::current_path() / "pwned"));
}

TEST(Swap, ATemporaryFolderNamedLikeAnOptionIsStillAPath) {
  Install i = stand_in("option");
  std::string build = read_file(UPDATER_PROBE) + updater_test::filler(1'100'000, 11);
  const std::string sha256 = platform::sha256_hex(build);
  server().put("option-build", build);
  fs::create_directory(i.folder / "-x");
  auto env = probe_env(i);
  env["TMPDIR"] = "-x";  // relative to the folder the stand-in starts in
  updater_test::Run run =
      updater_test::run({"/bin/sh", "-c", "cd -- \"$0\" && exec \"$@\"", i.folder.string(),
                         i.cur.string(), "install", server().file_url("option-build"), sha256},
                        env);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(eventually([&] { return read_file(i.log) == "started " + sha256 + "\n"; }, 20))
      << read_file(i.log);
  EXPECT_TRUE(eventually([&] { return fs::is_empty(i.folder / "-x"); }, 20));
  EXPECT_EQ(read_file(i.cur), build);
}

TEST(Swap, AFailedInstallLeavesTheInstallationAsItWas) {
  Install i = stand_in("failed");
  std::string build = updater_test::filler(1'200'000, 10);
  server().put("failed-build", build);
  const std::string sha256 = platform::sha256_hex(build);
  struct Case {
    std::string url, sha256, error;
  };
  const Case cases[] = {
      {server().file_url("failed-build"), "", "checksum mismatch"},
      {server().file_url("failed-build"), sha256 + " ", "checksum mismatch"},
      {server().url("/status/404"), sha256, "download HTTP 404 Not Found"},
      {server().url("/file/failed-build", server().untrusted), sha256,
       "download failed: SSL certificate problem: self-signed certificate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.sha256);
    updater_test::Run run =
        updater_test::run({i.cur.string(), "install", c.url, c.sha256}, probe_env(i));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, "failed: " + c.error + "\n");
    EXPECT_EQ(entries(i.app), std::vector<fs::path>{"nubrik"});
    EXPECT_TRUE(fs::is_empty(i.temp));
    EXPECT_EQ(read_file(i.cur), read_file(UPDATER_PROBE));
  }
}

TEST(Swap, PutsTheOldExecutableBackWhenTheNewOneCannotBeMovedIn) {
  Install i = stand_in("rollback", false);
  const std::string old_build = noting_program(i.log, "old-started");
  write_file(i.cur, old_build);
  fs::permissions(i.cur, fs::perms(0755));
  auto paths = updater::update_paths(i.cur, i.temp);  // no NEW: the final move fails
  write_file(paths.script, updater::posix_update_script(paths.old.native(), paths.cur.native(),
                                                        paths.next.native()));

  updater_test::Run run = updater_test::run({"/bin/sh", paths.script.string()});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(read_file(i.cur), old_build);
  EXPECT_TRUE(gone(paths.old));
  EXPECT_FALSE(gone(paths.script));  // the script stays for a look
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(gone(i.log)) << "something was started: " << read_file(i.log);
}

TEST(Swap, KeepsTryingToMoveTheOldExecutableAsideUntilItCan) {
  Install i = stand_in("retry", false);
  auto paths = updater::update_paths(i.cur, i.temp);
  const std::string new_build = noting_program(i.log, "new-started");
  write_file(paths.next, new_build);
  fs::permissions(paths.next, fs::perms(0755));
  write_file(paths.script, updater::posix_update_script(paths.old.native(), paths.cur.native(),
                                                        paths.next.native()));

  // CUR cannot be moved until it appears, well after the script's first try.
  updater_test::Run run;
  std::thread script([&] { run = updater_test::run({"/bin/sh", paths.script.string()}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  write_file(i.cur, noting_program(i.log, "old-started"));
  script.join();

  EXPECT_EQ(run.exit_code, 0) << run.output;
  size_t tries = 0;
  for (size_t at = run.output.find("cannot stat"); at != std::string::npos;
       at = run.output.find("cannot stat", at + 1)) {
    ++tries;
  }
  EXPECT_GE(tries, 2u) << run.output;
  EXPECT_TRUE(eventually([&] { return read_file(i.log) == "new-started\n"; }, 10));
  EXPECT_EQ(read_file(i.cur), new_build);
  EXPECT_TRUE(gone(paths.old));
  EXPECT_TRUE(gone(paths.next));
  EXPECT_TRUE(gone(paths.script));
}

}  // namespace
