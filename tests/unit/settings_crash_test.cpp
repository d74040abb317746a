// A settings write killed at any moment leaves the old document or the new one, whole, and
// nothing that piles up beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "host/settings.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

size_t leftovers(const fs::path& folder) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(folder))
    n += e.path().filename() != host::SETTINGS_FILE;
  return n;
}

struct Writer {
  pid_t pid = -1;
  int out = -1;  // its standard output
};

Writer start_writer(const fs::path& home, int count) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], 1);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    std::string n = std::to_string(count);
    ::execl(SETTINGS_WRITER, SETTINGS_WRITER, home.c_str(), n.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  return {pid, pipe_fds[0]};
}

// Waits for the writer's "ready" (true) or its end (false).
bool wait_ready(const Writer& w) {
  char c = 0;
  return ::read(w.out, &c, 1) == 1;
}

// Microseconds one write takes in this build on this machine now, from a writer run to its
// end in a folder of its own.
int microseconds_per_write() {
  constexpr int kWrites = 40;
  test_support::TempDir home;
  Writer w = start_writer(home.path, kWrites);
  if (w.pid <= 0 || !wait_ready(w)) return 0;
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  ::waitpid(w.pid, &status, 0);
  ::close(w.out);
  auto spent = std::chrono::steady_clock::now() - start;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(spent).count() /
                          kWrites);
}

// The document's number, after checking that the file is exactly one whole document.
long number_in(const fs::path& file) {
  std::string text = test_support::slurp(file);
  host::Settings doc = host::parse_settings_text(text);
  EXPECT_EQ(text, host::format_settings(doc))
      << "a cut or foreign file: " << text.size() << " bytes";
  EXPECT_TRUE(doc.is_object() && doc.contains("n") && doc["n"].is_number_integer());
  EXPECT_EQ(doc.value("notes", ""), std::string(16384, 'x'));
  return doc.value("n", -1L);
}

TEST(SettingsCrash, AKilledWriterLeavesTheOldOrTheNewDocumentAndNoPileOfTemporaries) {
  test_support::TempDir home;
  const fs::path folder = home.path / "com.orvane.zuvobin";
  const fs::path file = folder / host::SETTINGS_FILE;
  std::mt19937 random(std::random_device{}());
  // Most kills come at a random moment of the first few writes, some during the start. The
  // moments span a few writes of this build as it runs here (a sanitized build, or a loaded
  // machine, writes several times slower), so that most kills still land among the writes.
  std::uniform_int_distribution<int> moment_us(0, std::max(4000, 4 * microseconds_per_write()));
  std::bernoulli_distribution during_start(0.1);
  long previous = 0;
  int kills_while_writing = 0, leftovers_seen = 0;
  for (int kill = 0; kill < 300; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    Writer w = start_writer(home.path, 1000);
    ASSERT_GT(w.pid, 0);
    if (!during_start(random)) {
      ASSERT_TRUE(wait_ready(w));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(moment_us(random)));
    ::kill(w.pid, SIGKILL);
    ::close(w.out);
    int status = 0;
    ASSERT_EQ(::waitpid(w.pid, &status, 0), w.pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";
    if (!fs::exists(file)) {
      ASSERT_EQ(previous, 0) << "the file went away";
      continue;
    }
    long n = number_in(file);
    ASSERT_GE(n, previous) << "an older document came back";
    kills_while_writing += n > previous;
    previous = n;
    // At most what this kill left: every write first removes what an earlier one left.
    size_t left = leftovers(folder);
    ASSERT_LE(left, 1u);
    leftovers_seen += left > 0;
  }
  EXPECT_GT(kills_while_writing, 100) << "too few kills came while the writer was writing";
  std::printf("kills between writes: %d of 300; a temporary file left by %d\n", kills_while_writing,
              leftovers_seen);

  // A later run writes on from the last whole document and cleans up.
  Writer w = start_writer(home.path, 1000);
  ASSERT_TRUE(wait_ready(w));
  int status = 0;
  ASSERT_EQ(::waitpid(w.pid, &status, 0), w.pid);
  ::close(w.out);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(number_in(file), previous + 1000);
  EXPECT_EQ(leftovers(folder), 0u);
}

}  // namespace

namespace {

TEST(SettingsCrash, AWriteRemovesOnlyTheLeftoversOfWritersThatAreGone) {
  test_support::TempDir dir;
  const fs::path file = dir.path / host::SETTINGS_FILE;
  const fs::path stale = dir.path / "settings.json.tmp-Ab12Cd";
  const fs::path busy = dir.path / "settings.json.tmp-Zz99Yy";     // another writer's, locked
  const fs::path backup = dir.path / "settings.json.tmp-backup1";  // not a name a write uses
  const fs::path other = dir.path / "other.json.tmp-Ab12Cd";
  for (const fs::path& p : {stale, busy, backup, other}) test_support::spit(p, "{\"panic_key\":");
  int held = ::open(busy.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_TRUE(host::write_settings_file(file, {{"panic_key", "Alt+Q"}}));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(busy));
  EXPECT_TRUE(fs::exists(backup));
  EXPECT_TRUE(fs::exists(other));
  ::close(held);
  ASSERT_TRUE(host::write_settings_file(file, {{"panic_key", "Alt+M"}}));
  EXPECT_FALSE(fs::exists(busy));
  EXPECT_EQ(test_support::slurp(file), "{\n  \"panic_key\": \"Alt+M\"\n}");
}

}  // namespace
