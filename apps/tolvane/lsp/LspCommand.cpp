/*
 * Runs the language server for as long as its client keeps standard input open. RunLsp builds the
 * server, the add-in's session and IDE and the unit search as locals, registers handlers that
 * capture them by reference, and then stays in Serve, whose result is the exit status. The
 * workspace handler opens a project and starts the search; completion requests afterwards draw on
 * the open documents and on what that search has found.
 */
#include "BuildCommands.h"
#include "CommandSession.h"
#include "LanguageServer.h"
#include "LspAddUnit.h"
#include "MessageReader.h"
#include "ProjectNotices.h"
#include "SettingsCheck.h"
#include "UsesCompletion.h"

#include "VantorBuild.h"
#include "host/Ide.h"
#include "vcl/Dialogs.h"

#include <QJsonArray>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <system_error>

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
    // The end of input and a failed read look the same from here: both reach the message reader as
    // end of file.
    if (got <= 0)
      return traits_type::eof();
    // underflow only peeks, so the first byte stays in the get area. to_int_type keeps a 0xFF byte
    // distinct from eof.
    setg(FBuffer.data(), FBuffer.data(), FBuffer.data() + got);
    return traits_type::to_int_type(FBuffer[0]);
  }

private:
  std::array<char, 64 * 1024> FBuffer{};
};

// Nobody sits at the add-in's message boxes: each is told in the client's log and answered
// as its cancelling button would be.
class TLoggingUser : public vcl::TUserResponder {
public:
  explicit TLoggingUser(tolvane::lsp::TLanguageServer& server) : FServer(server) {}
  int AnswerMessageBox(const vcl::TMessageBoxRequest& request) override {
    FServer.Log(1, request.Caption + ": " + request.Text);
    return vcl::CancellingAnswer(request.Flags);
  }

private:
  tolvane::lsp::TLanguageServer& FServer;
};

// The project of a workspace folder: a project group before a project, the first by name
// among several of a kind; "" for none.
std::string ProjectInFolder(const std::string& folder) {
  // The index is the rank, lower winning: with all.bpg (0) and app.dpr (2) in the folder, all.bpg
  // is taken.
  static const std::vector<std::string> kRanks = {".bpg", ".lpg", ".dpr", ".dpk", ".lpi"};
  std::string best;
  std::size_t bestRank = kRanks.size();
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty range instead of an
  // exception, and so "".
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string extension = entry.path().extension().string();
    const auto rank = static_cast<std::size_t>(std::find(kRanks.begin(), kRanks.end(), extension) - kRanks.begin());
    if (rank == kRanks.size() || !entry.is_regular_file(error))
      continue;
    const std::string path = entry.path().string();
    // Directory entries come in no set order; comparing the paths makes the choice among equals
    // repeatable.
    if (rank < bestRank || (rank == bestRank && path < best))
      best = path, bestRank = rank;
  }
  return best;
}

int RunLsp(const tolvane::ParsedArgs&, std::ostream& out) {
  using namespace tolvane::lsp;
  // The order of these locals matters: they are destroyed in reverse, so completion stops its
  // search thread before the IDE and the session go.
  TMessageWriter writer(out);
  TLanguageServer server(writer);
  TLoggingUser user(server);
  const tolvane::TCommandSession session(user);
  host::Ide ide(kDialect);
  TUsesCompletion completion;

  server.OnWorkspace([&](const WorkspaceStart& start) {
    TellUnreadableSettings("the server runs without it");
    std::string project = start.project;
    // "src/app.dpr" with the folder "/work" becomes "/work/src/app.dpr".
    if (!project.empty() && std::filesystem::path(project).is_relative() && !start.folder.empty())
      project = (std::filesystem::path(start.folder) / project).string();
    if (project.empty() && !start.folder.empty())
      project = ProjectInFolder(start.folder);
    if (!project.empty()) {
      ide.OpenFile(project, false);
      server.Log(3, "project: " + project);
      // Notices go to standard error because standard output carries the protocol's messages.
      TellProjectNotices(ide, std::cerr);
    }
    // Comes after the project is opened, as the search is planned over the IDE's folders as they
    // are at this moment. It runs without a project too.
    completion.Start();
  });
  server.Capabilities()["completionProvider"] = QJsonObject{{"triggerCharacters", QJsonArray{" ", ","}}};
  ServeAddUnit(ide, server);
  ServeAddUnitActions(server, completion);
  // Lives outside the handler, so that a failed search is logged once and not on every completion
  // request.
  bool failureTold = false;
  server.Dispatcher().OnRequest("textDocument/completion", [&](const QJsonValue& params) -> QJsonValue {
    const std::string uri = StringIn(ObjectIn(params, "textDocument"), "uri");
    const Position position = PositionIn(params.toObject(), "position");
    const TDocuments::Document* document = server.Documents().Find(uri);
    if (document == nullptr)
      return QJsonObject{{"isIncomplete", false}, {"items", QJsonArray()}};
    QJsonObject list = completion.Complete(document->text, OffsetAt(document->text, position));
    // Searching is asked first: a failing search stores its message before it marks itself done.
    if (!completion.Searching() && !failureTold && !completion.Failure().empty()) {
      failureTold = true;
      server.Log(1, std::string(kSearchFailedCaption) + ": " + completion.Failure());
    }
    return list;
  });

  TStdinMessageBuffer input;
  TMessageReader reader(input);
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
