#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// How a tool process is started for a fault: with a limit on the size of the
// files it writes (a full disk for one file, without a full disk for the test),
// or as another user than root, whom the file modes then bind as they bind any
// user; never for longer than a time limit.
struct ToolFaults {
  std::optional<long> FileSizeLimit;
  bool AsOtherUser = false;
  // Seconds after which the tool is ended by SIGALRM: a tool that hangs fails its test
  // instead of holding it up.
  unsigned TimeLimit = 60;
  // The limit as a shell's ulimit -f sets it: a write past it sends SIGXFSZ, which by
  // default ends the process; else the signal is ignored and the write fails with EFBIG.
  bool FileSizeSignal = false;
  // Bytes of address space the tool may map (ulimit -v), to run it out of memory.
  std::optional<long> AddressSpaceLimit;
};

struct ToolOutcome {
  int Status = -1; // the exit status, or 128 + the signal that ended it
  std::string Out;
  std::string Err;
};

// The command-line tool as a process of its own, started at once; standard
// input is empty.
class ToolProcess {
public:
  explicit ToolProcess(std::vector<std::string> args, ToolFaults faults = {});
  ~ToolProcess();
  ToolProcess(const ToolProcess &) = delete;
  ToolProcess &operator=(const ToolProcess &) = delete;

  void Signal(int signal) const;
  ToolOutcome Wait();

private:
  pid_t FPid = -1;
  std::string FOutPath;
  std::optional<ToolOutcome> FOutcome;
};

// Starts the tool and waits for it.
ToolOutcome RunToolWith(std::vector<std::string> args, ToolFaults faults = {});

// The user id that AsOtherUser runs as.
inline constexpr uid_t kOtherUser = 65534;
