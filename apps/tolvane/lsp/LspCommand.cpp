#include "BuildCommands.h"
#include "LanguageServer.h"
#include "MessageReader.h"

#include "VantorBuild.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <iostream>
#include <streambuf>

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

// Standard input read in large pieces straight from its descriptor: the messages' bodies
// are read a piece at a time, never a byte at a time through the C library.
class TStdinMessageBuffer : public std::streambuf {
protected:
  int_type underflow() override {
    ssize_t got;
    do
      got = ::read(STDIN_FILENO, FBuffer.data(), FBuffer.size());
    while (got < 0 && errno == EINTR);
    if (got <= 0)
      return traits_type::eof();
    setg(FBuffer.data(), FBuffer.data(), FBuffer.data() + got);
    return traits_type::to_int_type(FBuffer[0]);
  }

private:
  std::array<char, 64 * 1024> FBuffer{};
};

int RunLsp(const tolvane::ParsedArgs&, std::ostream& out) {
  tolvane::lsp::TMessageWriter writer(out);
  tolvane::lsp::TLanguageServer server(writer);
  TStdinMessageBuffer input;
  tolvane::lsp::TMessageReader reader(input);
  return server.Serve(reader);
}

} // namespace

tolvane::CommandTable LspCommands() {
  return {
      {"lsp",
       "serve an editor as a language server on standard input and output",
       {""},
       "Speaks the Language Server Protocol (JSON-RPC, each message after a Content-Length\n"
       "header) on standard input and output with the editor that started it; tells its problems\n"
       "on standard error. The editor's client starts 'tolvane lsp' for Pascal files.\n",
       {},
       RunLsp,
       "Exit status 0 after the client's shutdown and exit; 1 when the input ends or exit comes\n"
       "without a shutdown first, or when the input cannot be read as messages (a header without\n"
       "a Content-Length, a message longer than 64 MiB).\n"},
  };
}

} // namespace vantor::inline VANTOR_BUILD_NS
