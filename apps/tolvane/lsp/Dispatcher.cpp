/*
 * Checks each JSON-RPC body, sorts it by its id and method into request, notification or response,
 * and calls the handler registered for it. Serve passes on one body at a time, so a handler
 * finishes before the next message is read. FState decides what HandleRequest and
 * HandleNotification let through, and FExited ends the loop. Requests going the other way leave
 * their handler in FPending until HandleResponse meets the same id.
 */
#include "Dispatcher.h"

#include "MessageReader.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>

namespace tolvane::lsp {

// Registering a method again replaces its handler. HandleRequest answers shutdown itself, so a
// handler filed under that name is not reached.
void TDispatcher::OnRequest(const std::string& method, RequestHandler handler) {
  FRequests[method] = std::move(handler);
}

void TDispatcher::OnNotification(const std::string& method, NotificationHandler handler) {
  FNotifications[method] = std::move(handler);
}

void TDispatcher::Notify(const std::string& method, const QJsonValue& params) {
  FWriter.Write({{"jsonrpc", "2.0"}, {"method", QString::fromStdString(method)}, {"params", params}});
}

void TDispatcher::Request(const std::string& method, const QJsonValue& params, ResponseHandler handler) {
  const int id = FNextRequestId++;
  // Filed before the message goes out, so the entry is there by the time an answer can be read.
  // Ids count up from 1: the first request is 1, the next 2.
  FPending[id] = std::move(handler);
  FWriter.Write({{"jsonrpc", "2.0"}, {"id", id}, {"method", QString::fromStdString(method)}, {"params", params}});
}

void TDispatcher::Answer(const QJsonValue& id, const QJsonValue& result) {
  FWriter.Write({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}

void TDispatcher::AnswerError(const QJsonValue& id, int code, const std::string& message) {
  FWriter.Write({{"jsonrpc", "2.0"},
                 {"id", id},
                 {"error", QJsonObject{{"code", code}, {"message", QString::fromStdString(message)}}}});
}

int TDispatcher::Serve(TMessageReader& reader) {
  for (;;) {
    ReadResult read = reader.Next();
    if (read.kind == ReadResult::Kind::End)
      break;
    // Unlike the input's end, broken input gives 1 even after shutdown.
    if (read.kind == ReadResult::Kind::Broken) {
      std::cerr << "tolvane: lsp: " << read.problem << "; the connection ends\n";
      return 1;
    }
    if (!Handle(read.body))
      break;
  }
  return FState == EState::ShutDown ? 0 : 1;
}

bool TDispatcher::Handle(const std::string& body) {
  QJsonParseError parseError;
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(body.data(), static_cast<qsizetype>(body.size())), &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    // Qt reads no scalar as a whole document: a bare 42 is JSON all the same, no request.
    const QByteArray wrapped = "[" + QByteArray(body.data(), static_cast<qsizetype>(body.size())) + "]";
    if (!QJsonDocument::fromJson(wrapped).isNull()) {
      AnswerError(QJsonValue::Null, kInvalidRequest, "a message must be a JSON object");
      return true;
    }
    AnswerError(QJsonValue::Null, kParseError, "the message is not JSON: " + parseError.errorString().toStdString());
    return true;
  }
  // A document that parsed but is no object is an array: a batch gets this one error and none of
  // its entries is handled.
  if (!document.isObject()) {
    AnswerError(QJsonValue::Null, kInvalidRequest, "a message must be a JSON object");
    return true;
  }
  const QJsonObject message = document.object();
  const QJsonValue id = message.value("id");
  const bool hasId = message.contains("id");
  const QJsonValue method = message.value("method");
  // An id of null counts as present and is refused here, so the code below can echo the id as it
  // came.
  if (hasId && !id.isString() && !id.isDouble()) {
    AnswerError(QJsonValue::Null, kInvalidRequest, "a message's id must be a number or a string");
    return true;
  }
  // Responses are taken before any look at FState, so the client's answers are accepted in every
  // state.
  if (!message.contains("method")) {
    if (hasId)
      HandleResponse(message);
    else
      AnswerError(QJsonValue::Null, kInvalidRequest, "a message needs a method or an id");
    return true;
  }
  const QJsonValue params = message.value("params");
  // null as no params at all: some clients send it for shutdown and exit.
  const bool paramsFit = params.isUndefined() || params.isNull() || params.isObject() || params.isArray();
  // A notification with unfit params is dropped without an answer, but a method that is no string
  // is answered even without an id, then with a null one.
  if (!method.isString() || !paramsFit) {
    if (hasId || !method.isString())
      AnswerError(hasId ? id : QJsonValue(QJsonValue::Null), kInvalidRequest,
                  !method.isString() ? "a message's method must be a string"
                                     : "a message's params must be an object or an array");
    return true;
  }
  if (hasId)
    HandleRequest(id, method.toString().toStdString(), params);
  else
    HandleNotification(method.toString().toStdString(), params);
  return !FExited;
}

void TDispatcher::HandleRequest(const QJsonValue& id, const std::string& method, const QJsonValue& params) {
  // The state is checked before the lookup: an unknown method sent before initialize gets -32002,
  // not -32601.
  if (FState == EState::Starting && method != "initialize")
    return AnswerError(id, kServerNotInitialized, "the server is not initialized yet: '" + method + "'");
  if (FState == EState::Running && method == "initialize")
    return AnswerError(id, kInvalidRequest, "the server is initialized already");
  if (FState == EState::ShutDown)
    return AnswerError(id, kInvalidRequest, "the server is shut down: only exit may follow");
  if (method == "shutdown") {
    FState = EState::ShutDown;
    return Answer(id, QJsonValue::Null);
  }
  const auto handler = FRequests.find(method);
  if (handler == FRequests.end())
    return AnswerError(id, kMethodNotFound, "no such method: '" + method + "'");
  try {
    // The state moves to Running only once initialize's handler has returned. If it throws, the
    // server stays in Starting and the client may send initialize again.
    const QJsonValue result = handler->second(params);
    if (method == "initialize")
      FState = EState::Running;
    Answer(id, result);
  } catch (const EResponseError& e) {
    AnswerError(id, e.Code(), e.Message());
  } catch (const std::exception& e) {
    AnswerError(id, kInternalError, e.what());
  }
}

void TDispatcher::HandleNotification(const std::string& method, const QJsonValue& params) {
  // Comes before the state check, so exit ends the loop before initialize and after shutdown too.
  if (method == "exit") {
    FExited = true;
    return;
  }
  if (FState != EState::Running)
    return;
  const auto handler = FNotifications.find(method);
  if (handler == FNotifications.end())
    return;
  try {
    handler->second(params);
  } catch (const std::exception& e) {
    // A notification has no answer: the client's log tells what went wrong.
    Notify("window/logMessage",
           QJsonObject{{"type", 1}, {"message", QString::fromStdString(method + ": " + e.what())}});
  }
}

void TDispatcher::HandleResponse(const QJsonObject& message) {
  const QJsonValue id = message.value("id");
  // toInt gives 0 for a number that is no int, such as 1.5, and 0 matches nothing because ids
  // start at 1.
  const auto pending = id.isDouble() ? FPending.find(id.toInt()) : FPending.end();
  if (pending == FPending.end())
    return;
  // Taken out of the map before the call: the handler may send a request of its own, which changes
  // FPending, and a second answer with this id finds nothing.
  const ResponseHandler handler = std::move(pending->second);
  FPending.erase(pending);
  // The handler gets a pointer to this local, valid only during the call. An error that is no
  // object arrives as an empty one, still not null.
  const QJsonObject error = message.value("error").toObject();
  handler(message.value("result"), message.contains("error") ? &error : nullptr);
}

} // namespace tolvane::lsp
