#pragma once
// What the updater tests share: a local HTTPS server with a test certificate authority
// made for this test process, temporary folders, and running programs.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater_test {

namespace fs = std::filesystem;

// The server of this test process, started at first use. Its files are served from
// root() under /file/NAME.
struct Server {
  fs::path certs;  // ca.pem: the test CA, trusted only where a test says so
  fs::path root;
  int https = 0;       // certificate from the test CA for 127.0.0.1
  int wrong_name = 0;  // certificate from the test CA for another name
  int untrusted = 0;   // self-signed
  int http = 0;        // plain HTTP
  fs::path ca() const { return certs / "ca.pem"; }
  std::string url(std::string_view path, int port = 0) const;  // port 0: https
  std::string file_url(std::string_view name) const { return url("/file/" + std::string(name)); }
  void put(std::string_view name, std::string_view bytes) const;
  // The requests since the last call: [{path, headers}].
  nlohmann::json take_log() const;
};
const Server& server();

// A new empty folder, removed when the test process ends.
fs::path temp_folder(std::string_view name = "t");

// `size` bytes that differ from one `seed` to another.
std::string filler(size_t size, unsigned seed = 1);

std::string read_file(const fs::path& file);
void write_file(const fs::path& file, std::string_view bytes);

struct Run {
  int exit_code = -1;
  std::string output;  // standard output and error
};
// Runs `argv` with the test process's environment plus `env`, every signal at its
// default, and waits for it.
Run run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {});

// Starts `argv` as run() does, without waiting; its output goes to the file `output`.
pid_t start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const fs::path& output);
// The exit code of a child that start() started, once it ends within `seconds`.
std::optional<int> wait_exit(pid_t pid, double seconds);
// Whether the process exists and is not a zombie.
bool running(pid_t pid);

// Polls `done` every 50 ms until it holds or `seconds` have passed.
bool eventually(const std::function<bool()>& done, double seconds);

}  // namespace updater_test
