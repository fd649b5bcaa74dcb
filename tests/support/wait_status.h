// A child's wait status in words, for failure messages.
#pragma once

#include <sys/wait.h>

#include <string>

// Describes a wait status: "exit 3", "signal 15".
inline std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}
