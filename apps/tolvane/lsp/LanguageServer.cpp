/*
 * Keeps the editor's documents in step with its notifications and answers initialize, all through
 * handlers that the constructor registers on the dispatcher. The handlers read their params with
 * ObjectIn, StringIn and PositionIn, which throw on a member of the wrong type, and then change
 * FDocuments. What features add to FCapabilities must be there before Initialize copies it into
 * its answer. PathOfUri and UriOfPath translate between the client's URIs and local paths.
 */
#include "LanguageServer.h"

#include "rtl/Exceptions.h"

#include <QJsonArray>
#include <QUrl>

namespace tolvane::lsp {

// The dispatcher turns this into the error response of a request, or into a line in the client's
// log for a notification.
[[noreturn]] static void InvalidParams(const std::string& message) { throw EResponseError(kInvalidParams, message); }

// Params that are no object read as an empty one, so they fail the same check as a missing member.
QJsonObject ObjectIn(const QJsonValue& params, const char* name) {
  const QJsonValue member = params.toObject().value(name);
  if (!member.isObject())
    InvalidParams(std::string("the params need an object '") + name + "'");
  return member.toObject();
}

std::string StringIn(const QJsonObject& object, const char* name) {
  const QJsonValue member = object.value(name);
  if (!member.isString())
    InvalidParams(std::string("'") + name + "' must be a string");
  return member.toString().toStdString();
}

Position PositionIn(const QJsonObject& object, const char* name) {
  const QJsonObject position = object.value(name).toObject();
  const QJsonValue line = position.value("line"), character = position.value("character");
  // uinteger: a whole number from 0 to 2^31 - 1.
  const auto fits = [](const QJsonValue& value) {
    // toInteger gives 0 for a number that is not whole, so 3.5 is compared with 0 and refused,
    // while 3.0 equals 3 and passes.
    return value.isDouble() && value.toDouble() >= 0 && value.toDouble() <= 2147483647.0 &&
           value.toDouble() == static_cast<double>(value.toInteger());
  };
  if (!fits(line) || !fits(character))
    InvalidParams(std::string("'") + name + "' must be a position");
  return {static_cast<std::size_t>(line.toInteger()), static_cast<std::size_t>(character.toInteger())};
}

std::optional<std::string> PathOfUri(const std::string& uri) {
  const QUrl url(QString::fromStdString(uri), QUrl::StrictMode);
  if (!url.isValid() || !url.isLocalFile())
    return std::nullopt;
  // file:name is relative to nothing the client knows (it would be the server's working
  // folder), and file://host/path names another machine's file, not /path here.
  if (!url.host().isEmpty() && url.host() != "localhost")
    return std::nullopt;
  const std::string path = (url.host().isEmpty() ? url.toLocalFile() : url.path(QUrl::FullyDecoded)).toStdString();
  if (path.empty() || path.front() != '/')
    return std::nullopt;
  return path;
}

std::string UriOfPath(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

// The handlers capture this, so the server must stay at its address as long as messages are
// served.
TLanguageServer::TLanguageServer(TMessageWriter& writer) : FDispatcher(writer) {
  FCapabilities["textDocumentSync"] =
      QJsonObject{{"openClose", true}, {"change", 2 /* incremental */}, {"save", QJsonObject{{"includeText", false}}}};
  FDispatcher.OnRequest("initialize", [this](const QJsonValue& params) { return Initialize(params); });
  FDispatcher.OnNotification("initialized", [](const QJsonValue&) {});
  FDispatcher.OnNotification("textDocument/didOpen", [this](const QJsonValue& params) { DidOpen(params); });
  FDispatcher.OnNotification("textDocument/didChange", [this](const QJsonValue& params) { DidChange(params); });
  FDispatcher.OnNotification("textDocument/didClose", [this](const QJsonValue& params) {
    FDocuments.Close(StringIn(ObjectIn(params, "textDocument"), "uri"));
  });
  // The text kept is the editor's already: a save changes nothing here.
  FDispatcher.OnNotification("textDocument/didSave", [](const QJsonValue&) {});
}

void TLanguageServer::Log(int type, const std::string& message) {
  FDispatcher.Notify("window/logMessage", QJsonObject{{"type", type}, {"message", QString::fromStdString(message)}});
}

// Only params that are no object fail the request. Trouble with the folder or the project goes to
// the client's log, ahead of the answer.
QJsonValue TLanguageServer::Initialize(const QJsonValue& params) {
  if (!params.isObject())
    InvalidParams("initialize needs its params");
  const QJsonObject init = params.toObject();
  WorkspaceStart start;
  // The first workspace folder, else the older rootUri.
  const QJsonArray folders = init.value("workspaceFolders").toArray();
  // rootUri counts only when the folder list is missing or empty; a first folder without a uri
  // leaves the workspace without a folder.
  const QString rootUri =
      !folders.isEmpty() ? folders.first().toObject().value("uri").toString() : init.value("rootUri").toString();
  if (!rootUri.isEmpty()) {
    if (const auto folder = PathOfUri(rootUri.toStdString()))
      start.folder = *folder;
    else
      Log(2, "the workspace is no local folder: " + rootUri.toStdString());
  }
  start.project = init.value("initializationOptions").toObject().value("project").toString().toStdString();
  // Empty unless OnWorkspace was called, and calling an empty std::function throws. The opener
  // also runs when no folder was found, with start.folder "".
  if (FOpenWorkspace) {
    try {
      FOpenWorkspace(start);
    } catch (const std::exception& e) {
      Log(1, std::string("the workspace's project cannot be opened: ") + e.what());
    }
  }
  // The capabilities are copied after the opener has run, so it can still add to them; later
  // additions do not reach the client.
  return QJsonObject{{"capabilities", FCapabilities},
                     {"serverInfo", QJsonObject{{"name", "tolvane"}, {"version", TOLVANE_VERSION}}}};
}

// text and uri are required, and a failure leaves FDocuments as it was. A missing languageId
// becomes "", a missing version 0. Opening a URI that is open already replaces its document.
void TLanguageServer::DidOpen(const QJsonValue& params) {
  const QJsonObject item = ObjectIn(params, "textDocument");
  TDocuments::Document document;
  document.text = StringIn(item, "text");
  document.languageId = item.value("languageId").toString().toStdString();
  document.version = item.value("version").toInteger();
  FDocuments.Open(StringIn(item, "uri"), std::move(document));
}

void TLanguageServer::DidChange(const QJsonValue& params) {
  const QJsonObject item = ObjectIn(params, "textDocument");
  const std::string uri = StringIn(item, "uri");
  const long long version = item.value("version").toInteger();
  const QJsonValue changes = params.toObject().value("contentChanges");
  if (!changes.isArray())
    InvalidParams("didChange needs its contentChanges");
  const QJsonArray list = changes.toArray();
  // Looked up before the loop, so that even an empty list of changes is refused for a document
  // that is not open.
  const TDocuments::Document* open = FDocuments.Find(uri);
  if (open == nullptr)
    throw rtl::EArgumentException("the document is not open: " + uri);
  // All or none: a change that cannot be made leaves the text as it was before the first,
  // not with the ones before it made. A single change fails before it touches the text.
  std::optional<TDocuments::Document> before;
  // The copy is made only for several changes, which spares a large document from being copied at
  // each single edit.
  if (list.size() > 1)
    before = *open;
  try {
    // In order: each change's range is in the text the ones before it made.
    for (const QJsonValue& value : list) {
      const QJsonObject change = value.toObject();
      std::string text = StringIn(change, "text");
      if (!change.contains("range")) {
        FDocuments.Replace(uri, std::move(text), version);
        continue;
      }
      const QJsonObject range = change.value("range").toObject();
      // With the text "abc", removing characters 1 to 2 leaves "ac"; a second change with the same
      // range then removes the "c".
      FDocuments.Edit(uri, PositionIn(range, "start"), PositionIn(range, "end"), text, version);
    }
  } catch (...) {
    // Puts back the version along with the text, since each change made has already set the new
    // one.
    if (before)
      FDocuments.Open(uri, std::move(*before));
    throw;
  }
}

} // namespace tolvane::lsp
