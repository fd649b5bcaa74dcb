// Starting a program on a pseudo-terminal of its own: shared by the
// end-to-end harness and the session benchmark, which each add their own
// watching of it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Opens a pseudo-terminal of `columns` x `rows`, the size set before any
// program starts on it. The master side is non-blocking and closed on exec.
// False when none could be had.
bool OpenPty(int columns, int rows, int& master, int& slave);

// Tells the terminal its new size; the program on it gets SIGWINCH.
void ResizePty(int master, int columns, int rows);

// Forks and runs argv[0] with `environment` as its whole environment, on
// `slave` as its controlling terminal and standard streams. `in_child` runs
// in the child just before exec, for a caller's own set-up; it may _exit.
// The child's pid, or -1 when fork failed.
pid_t SpawnOnPty(int slave, const std::vector<std::string>& argv,
                 const std::vector<std::string>& environment,
                 const std::function<void()>& in_child = {});
