#pragma once

#include "Dispatcher.h"
#include "Documents.h"

#include <QJsonObject>

#include <functional>
#include <optional>
#include <string>

namespace tolvane::lsp {

// What initialize tells of the workspace: its folder, and the project that the client
// names in its initialization options ({"project": FILE}).
struct WorkspaceStart {
  std::string folder;  // a local path, "" when the client names none
  std::string project; // "" unless named
};

// The server's common part: the lifecycle, the documents' texts kept in step with the
// editor, and the capabilities that initialize answers. Each feature registers its handlers
// on Dispatcher() and adds what it offers to Capabilities() before Serve.
class TLanguageServer {
public:
  using WorkspaceOpener = std::function<void(const WorkspaceStart& start)>;

  explicit TLanguageServer(TMessageWriter& writer);

  TDispatcher& Dispatcher() { return FDispatcher; }
  const TDocuments& Documents() const { return FDocuments; }
  QJsonObject& Capabilities() { return FCapabilities; }
  // Called during initialize, before its answer; a failure there is told in the client's
  // log and the server goes on without the workspace.
  void OnWorkspace(WorkspaceOpener opener) { FOpenWorkspace = std::move(opener); }

  // A line in the client's log: type 1 error, 2 warning, 3 info, 4 log.
  void Log(int type, const std::string& message);

  int Serve(TMessageReader& reader) { return FDispatcher.Serve(reader); }

private:
  QJsonValue Initialize(const QJsonValue& params);
  void DidOpen(const QJsonValue& params);
  void DidChange(const QJsonValue& params);

  TDispatcher FDispatcher;
  TDocuments FDocuments;
  QJsonObject FCapabilities;
  WorkspaceOpener FOpenWorkspace;
};

// The local path of a file: URI, or nullopt for another scheme, a file of another host or a
// relative path.
std::optional<std::string> PathOfUri(const std::string& uri);
// The file: URI of an absolute local path.
std::string UriOfPath(const std::string& path);

// The params' member that must be an object; EResponseError -32602 otherwise.
QJsonObject ObjectIn(const QJsonValue& params, const char* name);
// The params' member that must be a string; EResponseError -32602 otherwise.
std::string StringIn(const QJsonObject& object, const char* name);
// A position member ({"line", "character"}); EResponseError -32602 otherwise.
Position PositionIn(const QJsonObject& object, const char* name);

} // namespace tolvane::lsp
