// `tolvane lsp` as an editor meets it, on two pipes: the time from the program's start to the
// answer of the first completion in a uses clause (and to the first answer that the search
// had finished for), with the Free Pascal sources below the library path; then a completion
// over a library folder of 100,000 units once the search has ended, median of RUNS. The tool
// runs with a configuration home of its own.
//
//   lsp_bench [FPCSRC] [RUNS]     (default /usr/share/fpcsrc, 20)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

class Server {
public:
  Server() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
      std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]})
      posix_spawn_file_actions_addclose(&actions, fd);
    char* argv[] = {const_cast<char*>(TOLVANE_TOOL), const_cast<char*>("lsp"), nullptr};
    if (posix_spawn(&FPid, TOLVANE_TOOL, &actions, nullptr, argv, environ) != 0)
      std::exit(1);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    FIn = in[1];
    FOut = out[0];
  }
  ~Server() {
    Send(R"({"jsonrpc":"2.0","id":9999,"method":"shutdown"})");
    Answer(9999);
    Send(R"({"jsonrpc":"2.0","method":"exit"})");
    close(FIn);
    close(FOut);
    waitpid(FPid, nullptr, 0);
  }

  void Send(const std::string& body) {
    const std::string bytes = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (write(FIn, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::exit(1);
  }

  // The body of the answer to the request of that id.
  std::string Answer(int id) {
    const std::string tag = "\"id\":" + std::to_string(id) + ",";
    for (;;) {
      std::string header;
      while (header.size() < 4 || header.compare(header.size() - 4, 4, "\r\n\r\n") != 0)
        header += Byte();
      std::string body(std::stoul(header.substr(header.find(':') + 1)), '\0');
      for (char& c : body)
        c = Byte();
      if (body.find(tag) != std::string::npos && body.find("\"method\"") == std::string::npos)
        return body;
    }
  }

  void Initialize(const std::string& folder) {
    Send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"rootUri":"file://)" + folder +
         R"(","capabilities":{}}})");
    Answer(1);
    Send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
    Send(
        R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///b/B.pas",)"
        R"("languageId":"pascal","version":1,"text":"unit B;\ninterface\nuses S, Sys99999;\nimplementation\nend.\n"}}})");
  }

  // A completion at the character on the line "uses S, Sys99999;": 6 after "S", which every
  // name of the big library holds, 16 after "Sys99999", which one holds at most, so that its
  // list is complete once the search has ended; whether it was.
  bool Complete(int id, int character) {
    Send(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"textDocument/completion","params":{"textDocument":{"uri":"file:///b/B.pas"},)"
         R"("position":{"line":2,"character":)" +
         std::to_string(character) + "}}}");
    return Answer(id).find("\"isIncomplete\":false") != std::string::npos;
  }

private:
  char Byte() {
    if (FAt == FHave) {
      const ssize_t got = read(FOut, FBuffer, sizeof FBuffer);
      if (got <= 0)
        std::exit(1);
      FAt = 0;
      FHave = static_cast<std::size_t>(got);
    }
    return FBuffer[FAt++];
  }

  pid_t FPid = 0;
  int FIn = -1, FOut = -1;
  char FBuffer[65536];
  std::size_t FAt = 0, FHave = 0;
};

void SetLibraryPath(const std::string& path) {
  const std::string command = std::string(TOLVANE_TOOL) + " env set LibraryPath '" + path + "' >/dev/null";
  if (std::system(command.c_str()) != 0)
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
  const std::string fpcsrc = argc > 1 ? argv[1] : "/usr/share/fpcsrc";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  const fs::path home = fs::temp_directory_path() / ("lsp_bench." + std::to_string(getpid()));
  fs::create_directories(home / "config");
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);

  SetLibraryPath(fpcsrc + "/**");
  std::vector<double> first, whole;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    Server server;
    server.Initialize(home.string());
    server.Complete(2, 6);
    first.push_back(Milliseconds(start, Clock::now()));
    for (int id = 3; !server.Complete(id, 16); ++id)
      usleep(1000);
    whole.push_back(Milliseconds(start, Clock::now()));
  }
  std::sort(first.begin(), first.end());
  std::sort(whole.begin(), whole.end());
  std::printf("first completion after start-up, %s/** as library path: %.1f ms (target < 200 ms); "
              "the first after the search ended: %.1f ms\n",
              fpcsrc.c_str(), first[first.size() / 2], whole[whole.size() / 2]);

  const fs::path library = home / "lib";
  fs::create_directories(library);
  for (int i = 0; i < 100000; ++i)
    std::ofstream(library / ("Sys" + std::to_string(i) + ".pas"));
  SetLibraryPath(library.string());
  {
    Server server;
    server.Initialize(home.string());
    for (int id = 2; !server.Complete(id, 16); ++id)
      usleep(1000);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
      const auto start = Clock::now();
      server.Complete(1000 + run, 6);
      times.push_back(Milliseconds(start, Clock::now()));
    }
    std::sort(times.begin(), times.end());
    std::printf("completion over 100,000 unit names: %.1f ms median (target < 20 ms)\n", times[times.size() / 2]);
  }
  fs::remove_all(home);
  return 0;
}
