// Memory per session: many copies of each program at once, each in its own
// 80x25 pseudo-terminal, beside cat and dialog in the same run. Prints the
// proportional set size (PSS: each shared page divided among the processes
// that map it) per session, where one session's pages go, and the time from
// exec to the first screen.
//
//   session_memory [--sessions N] [--rounds R] [--uidemo PATH]... [--dialog PATH]
//
// Each round starts N sessions of one program after another (each waited
// for until it shows its first screen), lets them settle, reads every
// session's /proc/PID/smaps_rollup and ends them; the programs take their
// turns within each round. More than one --uidemo measures each build beside
// the others.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pty_program.h"

namespace {

struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::string first_screen;   // text that shows it is up; empty: none drawn
};

struct Figures {
  std::vector<double> pss_kib;              // per session, one figure per round
  std::vector<double> start_ms;             // exec to first screen, every session
  std::map<std::string, long> by_mapping;   // PSS of one session, KiB
};

// The PSS of a process in KiB, or -1.
long PssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(in, line)) {
    long kib = 0;
    if (std::sscanf(line.c_str(), "Pss: %ld kB", &kib) == 1) return kib;
  }
  return -1;
}

// One process's PSS by what is mapped: each library or the program by its
// file name, and the heap, the stack and anonymous pages.
std::map<std::string, long> PssByMapping(pid_t pid) {
  std::map<std::string, long> by;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::string line, name;
  while (std::getline(in, line)) {
    long kib = 0;
    if (std::sscanf(line.c_str(), "Pss: %ld kB", &kib) == 1) {
      by[name] += kib;
      continue;
    }
    // A mapping's first line: address range, permissions, offset, device,
    // inode, then the path, if any.
    if (line.empty() || line.find(':') == std::string::npos || !std::isxdigit(line[0]) ||
        line.find('-') > 16) {
      continue;
    }
    const size_t path = line.find_first_of("/[");
    name = path == std::string::npos ? "anonymous"
                                     : std::filesystem::path(line.substr(path)).filename().string();
    if (name.empty()) name = line.substr(path);
  }
  return by;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// N sessions of `program` at once: their PSS, then ended.
void Round(const Program& program, int sessions, const std::string& dir, Figures& f) {
  const std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8",
                                                "LC_ALL=C.UTF-8",      "PATH=/usr/bin:/bin",
                                                "HOME=" + dir,         "DIALOGRC=" + dir + "/rc"};
  std::vector<std::unique_ptr<PtyProgram>> running;
  running.reserve(static_cast<size_t>(sessions));
  for (int i = 0; i < sessions; ++i) {
    running.push_back(std::make_unique<PtyProgram>(program.argv, environment, dir));
    PtyProgram& p = *running.back();
    if (program.first_screen.empty()) continue;
    const int64_t shown = p.WaitForText(program.first_screen, 5000000);
    if (shown < 0) {
      std::fprintf(stderr, "%s: no first screen\n%s", program.name.c_str(), p.ScreenText().c_str());
      std::exit(1);
    }
    f.start_ms.push_back(static_cast<double>(shown - p.ExecUs()) / 1000.0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));   // cat reaches its read
  for (auto& p : running) p->ReadPending();
  long total = 0;
  for (auto& p : running) {
    const long kib = PssKiB(p->Pid());
    if (kib < 0) {
      std::fprintf(stderr, "%s: no memory figure for pid %d\n", program.name.c_str(), p->Pid());
      std::exit(1);
    }
    total += kib;
  }
  f.pss_kib.push_back(static_cast<double>(total) / sessions);
  if (f.by_mapping.empty()) f.by_mapping = PssByMapping(running.back()->Pid());
}

}   // namespace

int main(int argc, char** argv) {
  int sessions = 1000, rounds = 3;
  std::vector<std::string> uidemos;
  std::string dialog = "/usr/bin/dialog";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--sessions" && has_value) {
      sessions = std::atoi(argv[++i]);
    } else if (arg == "--rounds" && has_value) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--uidemo" && has_value) {
      uidemos.push_back(std::filesystem::absolute(argv[++i]).string());   // run elsewhere
    } else if (arg == "--dialog" && has_value) {
      dialog = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: session_memory [--sessions N] [--rounds R] [--uidemo PATH]... "
                   "[--dialog PATH]\n");
      return 2;
    }
  }
  if (uidemos.empty()) uidemos.push_back(UIDEMO_PATH);
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;   // a pseudo-terminal's master for each session
  setrlimit(RLIMIT_NOFILE, &files);

  std::vector<Program> programs;
  for (size_t i = 0; i < uidemos.size(); ++i) {
    programs.push_back({uidemos.size() == 1 ? "uidemo" : "uidemo " + std::to_string(i + 1),
                        {uidemos[i]},
                        "Demonstration"});
  }
  programs.push_back({"cat", {"/bin/cat"}, ""});
  programs.push_back({"dialog",
                      {dialog, "--output-fd", "1", "--form", "SCREEN 1 -- STRINGS", "20", "60", "1",
                       "First name:", "1", "1", "", "1", "15", "16", "15"},
                      "SCREEN 1"});

  const std::string dir =
      std::filesystem::temp_directory_path() / ("session_memory." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/rc").close();

  std::printf("machine: %ld CPUs; load average %s at the start\n", sysconf(_SC_NPROCESSORS_ONLN),
              LoadAverage().c_str());
  std::printf("%d sessions of each program at once, %d rounds, the programs in turn\n", sessions,
              rounds);
  for (size_t i = 0; i < uidemos.size(); ++i) {
    if (uidemos.size() > 1) std::printf("uidemo %zu: %s\n", i + 1, uidemos[i].c_str());
  }
  std::vector<Figures> figures(programs.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < programs.size(); ++i) Round(programs[i], sessions, dir, figures[i]);
    std::printf("  round %d done, load average %s\n", round + 1, LoadAverage().c_str());
  }
  std::filesystem::remove_all(dir);

  const size_t cat = programs.size() - 2;
  const double cat_pss = Median(figures[cat].pss_kib);
  std::printf("\nPSS per session, KiB        median   (min-max over rounds)   / cat\n");
  for (size_t i = 0; i < programs.size(); ++i) {
    const auto [low, high] =
        std::minmax_element(figures[i].pss_kib.begin(), figures[i].pss_kib.end());
    std::printf("  %-24s %7.1f   (%.1f-%.1f)%*s %5.2f\n", programs[i].name.c_str(),
                Median(figures[i].pss_kib), *low, *high, 14, "",
                Median(figures[i].pss_kib) / cat_pss);
  }
  std::printf("\nexec to first screen, ms     median      p99   (every session of every round)\n");
  for (size_t i = 0; i < programs.size(); ++i) {
    if (figures[i].start_ms.empty()) continue;
    std::printf("  %-24s %7.3f  %7.3f\n", programs[i].name.c_str(), Median(figures[i].start_ms),
                Percentile(figures[i].start_ms, 0.99));
  }
  for (size_t i = 0; i < programs.size(); ++i) {
    std::printf("\none %s session's PSS by mapping, KiB (with %d others of it running):\n",
                programs[i].name.c_str(), sessions - 1);
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [name, kib] : figures[i].by_mapping) {
      if (kib > 0) sorted.push_back({kib, name});
    }
    std::sort(sorted.rbegin(), sorted.rend());
    for (const auto& [kib, name] : sorted) std::printf("  %6ld  %s\n", kib, name.c_str());
  }
  std::printf("\nload average %s at the end\n", LoadAverage().c_str());
  return 0;
}
