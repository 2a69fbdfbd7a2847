#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

// Starts body in a forked child, which exits with body's result (99 when it throws, with
// the message on standard error) or is ended by SIGALRM after timeoutSeconds.
pid_t StartChild(const std::function<int()>& body, unsigned timeoutSeconds = 30);
// Waits for the child and tells how it ended: "exit 0", "exit 3", "signal 14"...
std::string WaitForChild(pid_t child);
// Both: runs body in a child and tells how it ended.
std::string RunInChild(const std::function<int()>& body, unsigned timeoutSeconds = 30);
