// install_update's download, checks and staging against the local HTTPS server.
#include "updater/install.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fixture.h"
#include "platform/digest.h"

namespace {

using namespace std::chrono_literals;
using updater_test::filler;
using updater_test::server;
using updater_test::fs::path;

updater::InstallOptions test_options(std::chrono::milliseconds timeout = 10s) {
  updater::InstallOptions options;
  options.timeout = timeout;
  options.ca_file = server().ca();
  return options;
}

std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct Case {
  const char* what;
  std::string url;
  std::string sha256;
  std::string error;  // empty: the download passes; "~part": a part of the text
};

void run_cases(const std::vector<Case>& cases, std::chrono::milliseconds timeout = 10s) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    updater::Download got = updater::download_update(c.url, c.sha256, test_options(timeout));
    if (c.error.empty()) {
      EXPECT_FALSE(got.error) << *got.error;
    } else if (c.error.starts_with("~")) {
      ASSERT_TRUE(got.error);
      EXPECT_NE(got.error->find(c.error.substr(1)), std::string::npos) << *got.error;
    } else {
      EXPECT_EQ(got.error, c.error);
    }
  }
}

TEST(InstallDownload, NeedsAtLeastAMillionBytesBeforeTheChecksum) {
  const std::string short_body = filler(999'999, 2), floor_body = filler(1'000'000, 3);
  server().put("999999", short_body);
  server().put("1000000", floor_body);
  run_cases({
      {"999,999 bytes", server().file_url("999999"), platform::sha256_hex(short_body),
       "downloaded file is too small"},
      {"999,999 bytes, wrong checksum: the size decides", server().file_url("999999"), "00",
       "downloaded file is too small"},
      {"1,000,000 bytes", server().file_url("1000000"), platform::sha256_hex(floor_body), ""},
      {"1,000,000 bytes, wrong checksum", server().file_url("1000000"),
       platform::sha256_hex(short_body), "checksum mismatch"},
  });
  auto got = updater::download_update(server().file_url("1000000"),
                                      platform::sha256_hex(floor_body), test_options());
  EXPECT_EQ(got.body, floor_body);
}

TEST(InstallDownload, ComparesTheChecksumIgnoringCaseOnly) {
  const std::string body = filler(1'200'000, 4);
  server().put("body", body);
  const std::string sum = platform::sha256_hex(body), url = server().file_url("body");
  run_cases({
      {"lower case", url, sum, ""},
      {"upper case", url, upper(sum), ""},
      {"trailing blank", url, sum + " ", "checksum mismatch"},
      {"trailing line break", url, sum + "\n", "checksum mismatch"},
      {"prefix", url, "sha256:" + sum, "checksum mismatch"},
      {"63 digits", url, sum.substr(0, 63), "checksum mismatch"},
      {"empty: no checksum was given", url, "", "checksum mismatch"},
  });
}

TEST(InstallDownload, NamesWhereADownloadFailed) {
  const std::string body = filler(2'000'000, 5);
  server().put("body", body);
  const std::string sum = platform::sha256_hex(body);
  run_cases({
      {"404", server().url("/file/body?status=404"), sum, "download HTTP 404 Not Found"},
      {"500", server().url("/status/500"), sum, "download HTTP 500 Internal Server Error"},
      {"304", server().url("/status/304"), sum, "download HTTP 304 Not Modified"},
      {"599", server().url("/status/599"), sum, "download HTTP 599 <unknown status code>"},
      {"206 is a success", server().url("/file/body?status=206"), sum, ""},
      {"not an address", "not an address", sum, "~download failed: "},
      {"a NUL inside the address", server().file_url("body") + std::string("\0/x", 3), sum,
       "download failed: URL using bad/illegal format or missing URL"},
      {"plain http", server().url("/file/body", server().http), sum,
       "download failed: Protocol \"http\" not supported"},
      {"ftp", "ftp://127.0.0.1/body", sum, "download failed: Protocol \"ftp\" not supported"},
      {"redirect to plain http",
       server().url("/location?to=" + server().url("/file/body", server().http)), sum,
       "download failed: Protocol \"http\" not supported"},
      {"untrusted certificate", server().url("/file/body", server().untrusted), sum,
       "download failed: SSL certificate problem: self-signed certificate"},
      {"ten redirects", server().url("/redirect/10/file/body"), sum, ""},
      {"eleven redirects", server().url("/redirect/11/file/body"), sum,
       "download failed: Maximum (10) redirects followed"},
      {"connection closed in the body", server().url("/cut-body/body"), sum,
       "read failed: transfer closed with 1000000 bytes remaining to read"},
  });
}

TEST(InstallDownload, OneDeadlineCoversHeadAndBody) {
  const std::string body = filler(2'000'000, 6);
  server().put("body", body);
  const std::string sum = platform::sha256_hex(body);
  run_cases({{"no head in time", server().url("/stall-head"), sum,
              "~download failed: Operation timed out after"},
             {"body stalls", server().url("/stall-body/body"), sum,
              "~read failed: Operation timed out after"}},
            300ms);
}

TEST(InstallDownload, SendsOnlyItsUserAgent) {
  server().put("small", "x");
  server().take_log();
  updater::download_update(server().file_url("small"), "", test_options());
  auto log = server().take_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["headers"].value("user-agent", ""), "Nubrik-Updater");
  EXPECT_FALSE(log[0]["headers"].contains("cache-control"));
}

TEST(StageUpdate, ReportsWhatCouldNotBeWritten) {
  auto folder = updater_test::temp_folder("stage");
  auto temp = folder / "temp";
  updater_test::fs::create_directories(temp);
  updater::InstallOptions options;

  // NEW cannot be written: the executable's folder is gone. Nothing else is written.
  options.exe = folder / "gone" / "nubrik";
  options.temp_dir = temp;
  EXPECT_EQ(updater::stage_update("new build", options),
            "write new file failed: No such file or directory");
  EXPECT_TRUE(updater_test::fs::is_empty(temp));

  // The script cannot be written: the temporary folder is gone. An earlier NEW is
  // replaced all the same, and nothing is started.
  auto app = folder / "app";
  updater_test::fs::create_directories(app);
  updater_test::write_file(app / "nubrik", "old build");
  updater_test::write_file(app / "nubrik.new", "an earlier, longer download");
  options.exe = app / "nubrik";
  options.temp_dir = folder / "no-temp";
  EXPECT_EQ(updater::stage_update("new build", options), "No such file or directory");
  EXPECT_EQ(updater_test::read_file(app / "nubrik.new"), "new build");
  EXPECT_EQ(updater_test::read_file(app / "nubrik"), "old build");
  auto perms = updater_test::fs::status(app / "nubrik.new").permissions();
  EXPECT_NE(perms & updater_test::fs::perms::owner_exec, updater_test::fs::perms::none);
  EXPECT_EQ(std::distance(updater_test::fs::directory_iterator(app), {}), 2);  // no temporaries
}

}  // namespace
