/*
 * Runs a function in a forked copy of the process and puts the way it ended into words, so a crash
 * or hang there leaves the caller running.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <sys/wait.h>
#include <unistd.h>

pid_t StartChild(const std::function<int()>& body, unsigned timeoutSeconds) {
  // Output still buffered at the fork would be printed by both processes.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  // A failed fork also returns here, with -1, which WaitForChild reports.
  if (child != 0) return child;
  ::alarm(timeoutSeconds);
  int result = 99;
  try {
    result = body();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "child: %s\n", error.what());
  }
  std::fflush(nullptr);
  ::_exit(result);
}

std::string WaitForChild(pid_t child) {
  if (child < 0) return "fork failed";
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    // A signal can interrupt the wait; only other errors end it.
    if (errno != EINTR) return "waitpid failed";
  }
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

std::string RunInChild(const std::function<int()>& body, unsigned timeoutSeconds) {
  return WaitForChild(StartChild(body, timeoutSeconds));
}
