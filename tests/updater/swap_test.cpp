// The executable swap for real: a stand-in application installs a new build of itself
// through install_update and ends; the script moves the builds and starts the new one.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>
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

// What the stand-ins noted in `log`, one "started SHA256[ ignores ...]" per start, and
// their process ids.
struct Starts {
  std::vector<std::string> lines;
  std::vector<pid_t> pids;
};
Starts starts(const fs::path& log) {
  Starts found;
  std::istringstream in(read_file(log));
  for (std::string line; std::getline(in, line);) {
    size_t at = line.rfind(" pid ");
    if (at == std::string::npos) {
      found.lines.push_back(line);
      continue;
    }
    found.lines.push_back(line.substr(0, at));
    found.pids.push_back(std::stoi(line.substr(at + 5)));
  }
  return found;
}
std::vector<std::string> started(const fs::path& log) { return starts(log).lines; }

// Ends the stand-ins that are still running.
void stop_started(const fs::path& log) {
  for (pid_t pid : starts(log).pids) {
    if (updater_test::running(pid)) ::kill(pid, SIGTERM);
  }
  EXPECT_TRUE(eventually(
      [&] {
        for (pid_t pid : starts(log).pids) {
          if (updater_test::running(pid)) return false;
        }
        return true;
      },
      10));
}

// The one stand-in of `log` that is running, from the file `exe`: its pid, or 0.
pid_t running_from(const fs::path& log, const fs::path& exe) {
  pid_t found = 0;
  for (pid_t pid : starts(log).pids) {
    if (!updater_test::running(pid)) continue;
    std::error_code ec;
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) != exe || found) return 0;
    found = pid;
  }
  return found;
}

// `build` with the machine of its ELF header set to AArch64, which it is not.
std::string another_architecture(std::string build) {
  build[18] = static_cast<char>(183);  // EM_AARCH64, little-endian
  build[19] = 0;
  return build;
}

// The stand-in itself, grown past the size floor (trailing bytes do not keep it from
// running), so that each build can be told apart by its checksum.
std::string probe_build(size_t extra, unsigned seed, std::string_view tail = {}) {
  return read_file(UPDATER_PROBE) + updater_test::filler(extra, seed) + std::string(tail);
}

TEST(Swap, ReplacesTheRunningExecutableAndStartsTheNewBuild) {
  Install i = stand_in("swap");
  std::string build = probe_build(1'500'000, 9);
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

  EXPECT_TRUE(eventually([&] { return !started(i.log).empty(); }, 20));
  // OLD goes once the new build has run for a while, and it still runs then.
  EXPECT_TRUE(eventually([&] { return gone(old) && gone(script); }, 20));
  EXPECT_EQ(started(i.log), std::vector<std::string>{"started " + sha256}) << read_file(i.log);
  EXPECT_NE(running_from(i.log, i.cur), 0);
  stop_started(i.log);
  EXPECT_EQ(read_file(i.cur), build);
  EXPECT_TRUE(gone(next));
  EXPECT_EQ(entries(i.app), std::vector<fs::path>{"nubrik"});
  EXPECT_TRUE(fs::is_empty(i.temp));
  EXPECT_NE(fs::status(i.cur).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_TRUE(gone(fs::current_path() / "pwned"));
}

TEST(Swap, ATemporaryFolderNamedLikeAnOptionIsStillAPath) {
  Install i = stand_in("option");
  std::string build = probe_build(1'100'000, 11);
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
  EXPECT_TRUE(eventually([&] { return fs::is_empty(i.folder / "-x"); }, 20));
  EXPECT_EQ(started(i.log), std::vector<std::string>{"started " + sha256}) << read_file(i.log);
  stop_started(i.log);
  EXPECT_EQ(read_file(i.cur), build);
}

TEST(Swap, AFailedInstallLeavesTheInstallationAsItWas) {
  Install i = stand_in("failed");
  std::string build = updater_test::filler(1'200'000, 10);
  server().put("failed-build", build);
  const std::string sha256 = platform::sha256_hex(build);
  const std::string arm = another_architecture(probe_build(1'000'000, 12));
  server().put("arm-build", arm);
  struct Case {
    std::string url, sha256, error;
  };
  const Case cases[] = {
      {server().file_url("failed-build"), "", "checksum mismatch"},
      {server().file_url("failed-build"), sha256 + " ", "checksum mismatch"},
      {server().url("/status/404"), sha256, "download HTTP 404 Not Found"},
      {server().url("/file/failed-build", server().untrusted), sha256,
       "download failed: SSL certificate problem: self-signed certificate"},
      // Size and checksum pass, but nothing that could run here is staged.
      {server().file_url("failed-build"), sha256,
       "downloaded file is not a program for this machine (not an ELF executable)"},
      {server().file_url("arm-build"), platform::sha256_hex(arm),
       "downloaded file is not a program for this machine (built for ELF machine 183, not "
       "x86-64)"},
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
  const std::string new_build = probe_build(10, 13);
  write_file(paths.next, new_build);
  fs::permissions(paths.next, fs::perms(0755));
  write_file(paths.script, updater::posix_update_script(paths.old.native(), paths.cur.native(),
                                                        paths.next.native()));

  // CUR cannot be moved until it appears, well after the script's first try.
  const fs::path output = i.folder / "script.out";
  pid_t script = updater_test::start({"/bin/sh", paths.script.string()},
                                     {{"NUBRIK_PROBE_LOG", i.log.string()}}, output);
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  write_file(i.cur, noting_program(i.log, "old-started"));

  EXPECT_TRUE(eventually([&] { return gone(paths.old) && gone(paths.script); }, 20));
  EXPECT_EQ(started(i.log), std::vector<std::string>{"started " + platform::sha256_hex(new_build)});
  EXPECT_NE(running_from(i.log, i.cur), 0);
  stop_started(i.log);
  EXPECT_EQ(updater_test::wait_exit(script, 10), 128 + SIGTERM);  // the build's own end
  const std::string said = read_file(output);
  size_t tries = 0;
  for (size_t at = said.find("cannot stat"); at != std::string::npos;
       at = said.find("cannot stat", at + 1)) {
    ++tries;
  }
  EXPECT_GE(tries, 2u) << said;
  EXPECT_EQ(read_file(i.cur), new_build);
  EXPECT_TRUE(gone(paths.next));
}

// A new build that cannot run here gives way to the old one, which is started again from
// its own place; only a new build that keeps running removes it.
TEST(Swap, PutsTheOldBuildBackAndStartsItWhenTheNewOneCannotRun) {
  const std::string old_build = probe_build(10, 14);
  const std::string exits = probe_build(10, 15, "\nnubrik probe: exit at once\n");
  struct Case {
    const char* what;
    std::string new_build;
    bool new_started;  // the new build ran before it ended
  };
  const Case cases[] = {
      {"random bytes", updater_test::filler(1'100'000, 16), false},
      {"a script without its interpreter", "touch pwned\n" + updater_test::filler(1000, 17), false},
      {"an executable for another architecture", another_architecture(probe_build(10, 18)), false},
      {"a build that exits at once with an error", exits, true},
  };
  struct Run {
    Install install;
    updater::UpdatePaths paths;
    pid_t script;
  };
  std::vector<Run> runs;
  for (const auto& c : cases) {
    Install i = stand_in(c.what, false);
    write_file(i.cur, old_build);
    fs::permissions(i.cur, fs::perms(0755));
    auto paths = updater::update_paths(i.cur, i.temp);
    write_file(paths.next, c.new_build);
    fs::permissions(paths.next, fs::perms(0755));
    write_file(paths.script, updater::posix_update_script(paths.old.native(), paths.cur.native(),
                                                          paths.next.native()));
    // Started in the install's folder, where a script read by the shell would leave "pwned".
    pid_t script =
        updater_test::start({"/bin/sh", "-c", "cd -- \"$0\" && exec /bin/sh \"$1\"",
                             i.folder.string(), paths.script.string()},
                            {{"NUBRIK_PROBE_LOG", i.log.string()}}, i.folder / "script.out");
    runs.push_back({i, paths, script});
  }
  for (size_t n = 0; n < runs.size(); ++n) {
    const Case& c = cases[n];
    const Run& r = runs[n];
    SCOPED_TRACE(c.what);
    std::vector<std::string> expected;
    if (c.new_started) expected.push_back("started " + platform::sha256_hex(c.new_build));
    expected.push_back("started " + platform::sha256_hex(old_build));
    EXPECT_TRUE(eventually([&] { return started(r.install.log) == expected; }, 20))
        << read_file(r.install.log) << read_file(r.install.folder / "script.out");
    // The old build runs in the script's place, from CUR, and stays there: the clean-up
    // that would remove OLD after the first seconds finds nothing to take.
    EXPECT_EQ(running_from(r.install.log, r.install.cur), r.script);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.new_started ? 5500 : 0));
    EXPECT_TRUE(updater_test::running(r.script));
    EXPECT_EQ(platform::sha256_hex(read_file(r.install.cur)), platform::sha256_hex(old_build));
    EXPECT_EQ(entries(r.install.app), std::vector<fs::path>{"nubrik"});
    EXPECT_FALSE(gone(r.paths.script));  // the script stays for a look
    EXPECT_TRUE(gone(r.install.folder / "pwned"));
    stop_started(r.install.log);
    EXPECT_EQ(updater_test::wait_exit(r.script, 10), 128 + SIGTERM);
  }
}

}  // namespace
