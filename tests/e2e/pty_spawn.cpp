/*
 * Opens and resizes pseudo-terminals, and forks a child that takes the slave side as its terminal
 * before it runs the program.
 */
#include "tests/e2e/pty_spawn.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

winsize SizeOf(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  return size;
}

}   // namespace

bool OpenPty(int columns, int rows, int& master, int& slave) {
  winsize size = SizeOf(columns, rows);
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
  // Keeps the master out of the program; a copy held there would stop the terminal from hanging up
  // when the caller closes its own.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(master, F_SETFL, O_NONBLOCK);
  return true;
}

void ResizePty(int master, int columns, int rows) {
  const winsize size = SizeOf(columns, rows);
  ioctl(master, TIOCSWINSZ, &size);
}

pid_t SpawnOnPty(int slave, const std::vector<std::string>& argv,
                 const std::vector<std::string>& environment,
                 const std::function<void()>& in_child) {
  // Built before the fork, so the child allocates nothing.
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);

  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Must come before TIOCSCTTY: only a session leader can take a controlling terminal.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  dup2(slave, STDERR_FILENO);
  if (slave > STDERR_FILENO) close(slave);
  if (in_child) in_child();
  execve(args[0], args.data(), env.data());
  // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied from
  // the parent.
  _exit(127);
}
