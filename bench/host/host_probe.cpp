// Times a web-view program from outside, as the X server sees it.
//
//   host_probe startup RUNS NAME=PROGRAM[,ARG]...
//     Starts each program RUNS times (in turn, after one unmeasured warm-up each) and reports
//     process start to the first map of its top-level window, to the page's navigation start
//     (its time origin) and to its first script (time origin plus the navigation entry's
//     domInteractive: the document's one inline script has run; WebKit gives both in whole
//     ms). The page's timing comes from the program itself ("@@timing {...}" on standard
//     output) or, for the test build, through its control channel. The last program is the
//     floor the others are compared with.
//   host_probe panic TOGGLES GAP_MS PROGRAM
//     Starts the test build, then TOGGLES times: Alt+T through XTest until the window is
//     unmapped, Alt+T again until it is mapped; the keys are released after each state, and
//     GAP_MS pass before the next press. Reports press to UnmapNotify and to MapNotify.
//
// Each run gets fresh HOME and XDG folders and NO_AT_BRIDGE=1. Results go to standard output,
// one JSON object per line after a readable table.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "page_timing.h"

namespace {

constexpr double GUARD_MS = 30000;  // a guard against hangs, not a measure

double now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "host_probe: %s\n", message.c_str());
  std::exit(1);
}

// Windows can go away between an event and our request about them.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

struct Child {
  pid_t pid = -1;
  int in = -1;   // its standard input
  int out = -1;  // its standard output
  std::string buffer;
  std::filesystem::path home;
};

// A program with its arguments, given as PROGRAM[,ARG]...
std::vector<std::string> command_of(const std::string& text) {
  std::vector<std::string> argv;
  std::size_t from = 0;
  for (std::size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1)
    argv.push_back(text.substr(from, comma - from));
  argv.push_back(text.substr(from));
  return argv;
}

Child spawn(const std::string& program) {
  const std::vector<std::string> command = command_of(program);
  char tmpl[] = "/tmp/nubrik-bench-XXXXXX";
  if (!mkdtemp(tmpl)) die("mkdtemp: " + std::string(std::strerror(errno)));
  Child c;
  c.home = tmpl;
  for (const char* sub : {"config", "data", "cache"})
    std::filesystem::create_directory(c.home / sub);
  int to_child[2], from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) die("pipe");
  c.pid = fork();
  if (c.pid < 0) die("fork");
  if (c.pid == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    close(to_child[1]);
    close(from_child[0]);
    setenv("HOME", c.home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (c.home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (c.home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (c.home / "cache").c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::fprintf(stderr, "host_probe: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  c.in = to_child[1];
  c.out = from_child[0];
  fcntl(c.out, F_SETFL, fcntl(c.out, F_GETFL) | O_NONBLOCK);
  return c;
}

// Complete lines the child has written since the last call.
std::vector<std::string> read_lines(Child& c) {
  char chunk[4096];
  for (;;) {
    ssize_t n = read(c.out, chunk, sizeof chunk);
    if (n <= 0) break;
    c.buffer.append(chunk, static_cast<std::size_t>(n));
  }
  std::vector<std::string> lines;
  for (std::size_t nl; (nl = c.buffer.find('\n')) != std::string::npos;) {
    lines.push_back(c.buffer.substr(0, nl));
    c.buffer.erase(0, nl + 1);
  }
  return lines;
}

void send_js(Child& c, long id, const std::string& body) {
  std::string line = nlohmann::json{{"id", id}, {"js", body}}.dump() + "\n";
  if (write(c.in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) die("write");
}

// Ends the program and waits for every process it started (the probe is their subreaper),
// so that runs do not overlap.
void stop(Child& c) {
  kill(c.pid, SIGTERM);
  close(c.in);
  close(c.out);
  const double end = now_ms() + 5000;
  for (;;) {
    pid_t p = waitpid(-1, nullptr, WNOHANG);
    if (p < 0 && errno == ECHILD) break;
    if (p == 0 && now_ms() > end) {
      std::fprintf(stderr, "host_probe: processes left after 5 s, killing them\n");
      kill(c.pid, SIGKILL);
      for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        pid_t q = std::atoi(entry.path().filename().c_str());
        if (q <= 0) continue;
        FILE* f = std::fopen((entry.path() / "stat").c_str(), "r");
        if (!f) continue;
        char line[1024] = {};
        if (std::fgets(line, sizeof line, f)) {
          const char* paren = std::strrchr(line, ')');
          int ppid = 0;
          if (paren && std::sscanf(paren + 2, "%*c %d", &ppid) == 1 && ppid == getpid())
            kill(q, SIGKILL);
        }
        std::fclose(f);
      }
      while (waitpid(-1, nullptr, 0) > 0) {
      }
      break;
    }
    if (p == 0) usleep(5000);
  }
  std::error_code ec;
  std::filesystem::remove_all(c.home, ec);
}

std::optional<long> window_pid(Display* d, ::Window w) {
  static Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::optional<long> pid;
  if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && count == 1 && format == 32) {
    pid = *reinterpret_cast<long*>(data);
  }
  if (data) XFree(data);
  return pid;
}

// One start of a program: its top-level window and the times seen on the way.
struct Start {
  Child child;
  ::Window window = 0;
  double t0 = 0;      // just before fork
  double mapped = 0;  // first MapNotify of its top-level window
  nlohmann::json timing;
};

// Starts the program and waits for its top-level window's first map and for its page to
// have loaded. Top-level windows are followed from their creation (StructureNotify), so the
// map is seen whether a window manager reparents them or not.
Start start(Display* d, const std::string& program) {
  ::Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, True);
  Start s;
  std::set<::Window> created;
  s.t0 = now_ms();
  s.child = spawn(program);
  bool ready = false, asked = false;
  long next_id = 1;
  double next_ask = 0;
  const double end = s.t0 + GUARD_MS;
  while (!s.mapped || s.timing.is_null()) {
    while (XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
      const double t = now_ms();
      if (ev.type == CreateNotify && ev.xcreatewindow.parent == root &&
          !ev.xcreatewindow.override_redirect) {
        XSelectInput(d, ev.xcreatewindow.window, StructureNotifyMask);
        created.insert(ev.xcreatewindow.window);
      } else if (ev.type == MapNotify && !ev.xmap.send_event && !ev.xmap.override_redirect &&
                 !s.mapped && created.count(ev.xmap.window) &&
                 window_pid(d, ev.xmap.window) == s.child.pid) {
        s.mapped = t;
        s.window = ev.xmap.window;
      }
    }
    for (const std::string& line : read_lines(s.child)) {
      if (line == "@@ready") ready = true;
      if (line.starts_with("@@timing ")) s.timing = nlohmann::json::parse(line.substr(9));
      if (line.starts_with("@@reply ")) {
        auto reply = nlohmann::json::parse(line.substr(8));
        asked = false;
        if (reply.value("ok", false) && reply.contains("value") && !reply["value"].is_null())
          s.timing = reply["value"];
      }
    }
    // The test build answers through its control channel; it is asked only once the window
    // is mapped, so that asking takes nothing from the start-up it measures.
    const double t = now_ms();
    if (ready && s.mapped && s.timing.is_null() && !asked && t >= next_ask) {
      send_js(s.child, next_id++, std::string("return ") + PAGE_TIMING_JS + ";");
      asked = true;
      next_ask = t + 20;
    }
    int status = 0;
    if (waitpid(s.child.pid, &status, WNOHANG) == s.child.pid)
      die(program + " ended during start-up");
    if (t > end) die(program + " did not start within the guard time");
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {s.child.out, POLLIN, 0}};
    poll(fds, 2, 10);
  }
  XSelectInput(d, root, NoEventMask);
  return s;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return NAN;
  const double rank = p / 100.0 * static_cast<double>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(rank));
  const auto hi = static_cast<std::size_t>(std::ceil(rank));
  return v[lo] + (v[hi] - v[lo]) * (rank - static_cast<double>(lo));
}

// The figures of one start, in ms from process start.
struct Figures {
  double mapped, navigation, first_script;
};

Figures figures_of(const Start& s) {
  const double origin = s.timing["origin"].get<double>();
  auto at = [&](const char* key) { return origin + s.timing[key].get<double>() - s.t0; };
  return {s.mapped - s.t0, origin - s.t0, at("interactive")};
}

constexpr std::pair<const char*, double Figures::*> COLUMNS[] = {
    {"mapped", &Figures::mapped},
    {"navigation_start", &Figures::navigation},
    {"first_script", &Figures::first_script}};

int startup(Display* d, int runs,
            const std::vector<std::pair<std::string, std::string>>& programs) {
  std::vector<std::vector<Figures>> series(programs.size());
  std::printf("%-10s %5s", "program", "run");
  for (const auto& [name, _] : COLUMNS) std::printf(" %18s", name);
  std::printf("\n");
  for (int run = 0; run <= runs; ++run) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      Start s = start(d, programs[i].second);
      stop(s.child);
      const Figures f = figures_of(s);
      std::printf("%-10s %5s", programs[i].first.c_str(),
                  run == 0 ? "warm" : std::to_string(run).c_str());
      for (const auto& [_, field] : COLUMNS) std::printf(" %18.1f", f.*field);
      std::printf("\n");
      std::fflush(stdout);
      if (run > 0) series[i].push_back(f);  // the warm-up fills the page cache for all alike
    }
  }
  auto column = [](const std::vector<Figures>& v, double Figures::*field) {
    std::vector<double> out;
    for (const Figures& f : v) out.push_back(f.*field);
    return out;
  };
  for (std::size_t i = 0; i < programs.size(); ++i) {
    nlohmann::json result = {{"bench", "startup"}, {"program", programs[i].first}, {"runs", runs}};
    for (const auto& [name, field] : COLUMNS) {
      const std::vector<double> v = column(series[i], field);
      result[std::string(name) + "_median_ms"] = percentile(v, 50);
      result[std::string(name) + "_min_ms"] = percentile(v, 0);
      result[std::string(name) + "_max_ms"] = percentile(v, 100);
    }
    // Runs alternate between the programs, so the ratio of each run to the floor's run beside
    // it (the last program) is less subject to the machine's other load than the medians are.
    if (i + 1 < programs.size()) {
      result["floor"] = programs.back().first;
      for (const auto& [name, field] : {COLUMNS[0], COLUMNS[2]}) {
        const std::vector<double> ours = column(series[i], field);
        const std::vector<double> floor = column(series.back(), field);
        std::vector<double> paired;
        for (std::size_t r = 0; r < ours.size(); ++r) paired.push_back(ours[r] / floor[r]);
        result[std::string(name) + "_ratio_of_medians"] =
            percentile(ours, 50) / percentile(floor, 50);
        result[std::string(name) + "_median_paired_ratio"] = percentile(paired, 50);
      }
    }
    std::printf("%s\n", result.dump().c_str());
  }
  return 0;
}

// Waits for the window's own (not sent) map or unmap; the time it arrived, or nothing.
std::optional<double> wait_for(Display* d, ::Window w, int type, double end) {
  for (;;) {
    while (XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == type && !ev.xany.send_event &&
          (type == MapNotify ? ev.xmap.window : ev.xunmap.window) == w)
        return now_ms();
    }
    if (now_ms() > end) return std::nullopt;
    pollfd fd = {ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 5);
  }
}

void drain_for(Display* d, double ms) {
  const double end = now_ms() + ms;
  while (now_ms() < end) {
    while (XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
    }
    pollfd fd = {ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(std::max(1.0, end - now_ms())));
  }
}

int panic(Display* d, int toggles, int gap_ms, const std::string& program) {
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor))
    die("the X server has no XTest extension");
  Start s = start(d, program);
  XSelectInput(d, s.window, StructureNotifyMask);
  drain_for(d, 1000);  // lets the page settle after loading
  const KeyCode alt = XKeysymToKeycode(d, XK_Alt_L);
  const KeyCode t = XKeysymToKeycode(d, XK_t);
  std::vector<double> hide, show;
  for (int i = 0; i < 2 * toggles; ++i) {
    const bool hiding = i % 2 == 0;
    XTestFakeKeyEvent(d, alt, True, CurrentTime);
    XTestFakeKeyEvent(d, t, True, CurrentTime);
    XFlush(d);
    const double pressed = now_ms();
    auto seen = wait_for(d, s.window, hiding ? UnmapNotify : MapNotify, pressed + 5000);
    XTestFakeKeyEvent(d, t, False, CurrentTime);
    XTestFakeKeyEvent(d, alt, False, CurrentTime);
    XFlush(d);
    if (!seen) {
      stop(s.child);
      die(std::string("the window was not ") + (hiding ? "unmapped" : "mapped") +
          " within 5 s of press " + std::to_string(i + 1));
    }
    (hiding ? hide : show).push_back(*seen - pressed);
    drain_for(d, gap_ms);
  }
  stop(s.child);
  std::printf("%-6s %6s %8s %8s %8s %8s\n", "state", "count", "p50 ms", "p95 ms", "min ms",
              "max ms");
  for (const auto& [name, v] : {std::pair{"hide", &hide}, std::pair{"show", &show}})
    std::printf("%-6s %6zu %8.2f %8.2f %8.2f %8.2f\n", name, v->size(), percentile(*v, 50),
                percentile(*v, 95), *std::min_element(v->begin(), v->end()),
                *std::max_element(v->begin(), v->end()));
  nlohmann::json result = {{"bench", "panic"},
                           {"toggles", toggles},
                           {"gap_ms", gap_ms},
                           {"hide_p50_ms", percentile(hide, 50)},
                           {"hide_p95_ms", percentile(hide, 95)},
                           {"show_p50_ms", percentile(show, 50)},
                           {"show_p95_ms", percentile(show, 95)}};
  std::printf("%s\n", result.dump().c_str());
  return 0;
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: host_probe startup RUNS NAME=PROGRAM[,ARG]...\n"
               "       host_probe panic TOGGLES GAP_MS PROGRAM\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) usage();
  // Orphaned grandchildren (the web view's helper processes) come to us, to be waited for.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  signal(SIGPIPE, SIG_IGN);
  Display* d = XOpenDisplay(nullptr);
  if (!d) die("cannot open the display");
  XSetErrorHandler(ignore_x_errors);
  const std::string mode = argv[1];
  if (mode == "startup") {
    std::vector<std::pair<std::string, std::string>> programs;
    for (int i = 3; i < argc; ++i) {
      std::string arg = argv[i];
      auto eq = arg.find('=');
      if (eq == std::string::npos) usage();
      programs.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
    }
    if (programs.empty()) usage();
    return startup(d, std::atoi(argv[2]), programs);
  }
  if (mode == "panic" && argc == 5)
    return panic(d, std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  usage();
}
