#include "fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <variant>

#include "platform/http.h"

extern char** environ;

namespace updater_test {

namespace {

fs::path& base_folder() {
  static fs::path base = [] {
    std::string pattern = (fs::temp_directory_path() / "nubrik-updater-test.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return fs::path(pattern);
  }();
  return base;
}

struct ServerProcess {
  Server server;
  pid_t pid = -1;
  int stdin_fd = -1;

  ServerProcess() {
    server.certs = temp_folder("certs");
    server.root = temp_folder("root");
    Run certs = run({"/bin/sh", UPDATER_TEST_DIR "/make_certs.sh", server.certs.string()});
    if (certs.exit_code != 0) throw std::runtime_error("make_certs.sh failed: " + certs.output);

    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> argv = {NODE_PROGRAM, UPDATER_TEST_DIR "/https_server.mjs",
                                     server.certs.string(), server.root.string()};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) throw std::runtime_error("node could not be started");
    stdin_fd = in[1];
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    auto ports = nlohmann::json::parse(line);
    server.https = ports.at("https");
    server.wrong_name = ports.at("wrongName");
    server.untrusted = ports.at("untrusted");
    server.http = ports.at("http");
  }
  ~ServerProcess() {
    ::close(stdin_fd);
    int status;
    ::waitpid(pid, &status, 0);
  }
};

std::unique_ptr<ServerProcess>& server_process() {
  static std::unique_ptr<ServerProcess> process;
  return process;
}

}  // namespace

std::string Server::url(std::string_view path, int port) const {
  bool plain = port == http;
  return std::string(plain ? "http" : "https") +
         "://127.0.0.1:" + std::to_string(port ? port : https) + std::string(path);
}

void Server::put(std::string_view name, std::string_view bytes) const {
  write_file(root / std::string(name), bytes);
}

nlohmann::json Server::take_log() const {
  platform::HttpClientBuilder builder;
  builder.timeout = std::chrono::seconds(5);
  builder.ca_file = ca();
  auto client = std::get<platform::HttpClient>(platform::build_http_client(builder));
  auto got = platform::http_get(client, url("/log"), {});
  return nlohmann::json::parse(std::get<platform::HttpResponse>(got).body);
}

const Server& server() {
  static std::once_flag once;
  std::call_once(once, [] { server_process() = std::make_unique<ServerProcess>(); });
  return server_process()->server;
}

fs::path temp_folder(std::string_view name) {
  static int count = 0;
  fs::path folder = base_folder() / (std::to_string(++count) + "-" + std::string(name));
  fs::create_directories(folder);
  return folder;
}

std::string filler(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  return bytes;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

void write_file(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

namespace {

// Starts `argv` with the test process's environment plus `env`, standard input from
// /dev/null and standard output and error on `out`: -1 if it could not be started.
pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            int out) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : env) all[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : all) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& a : argv_copy) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, out, 2);
  // A plain start, whatever the test process ignores: signals at their defaults.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t every;
  sigfillset(&every);
  posix_spawnattr_setsigdefault(&attributes, &every);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  int rc = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int exit_code(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Run run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  pid_t pid = spawn(argv, env, out[1]);
  ::close(out[1]);
  Run result;
  if (pid < 0) {
    ::close(out[0]);
    result.output = "posix_spawn failed";
    return result;
  }
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.output.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = exit_code(status);
  return result;
}

pid_t start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const fs::path& output) {
  int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) throw std::runtime_error("cannot write " + output.string());
  pid_t pid = spawn(argv, env, out);
  ::close(out);
  if (pid < 0) throw std::runtime_error("cannot start " + argv.at(0));
  return pid;
}

std::optional<int> wait_exit(pid_t pid, double seconds) {
  std::optional<int> code;
  eventually(
      [&] {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != pid) return false;
        code = exit_code(status);
        return true;
      },
      seconds);
  return code;
}

bool running(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

bool eventually(const std::function<bool()>& done, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

void clean_up() {
  server_process().reset();
  std::error_code ec;
  fs::remove_all(base_folder(), ec);
}

}  // namespace updater_test

int main(int argc, char** argv) {
  // The test CA is trusted only where a test passes it; no proxy stands in between.
  ::unsetenv("SSL_CERT_FILE");
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }
  ::setenv("no_proxy", "*", 1);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  updater_test::clean_up();
  return result;
}
