#pragma once

#include "MessageWriter.h"

#include "rtl/Exceptions.h"

#include <QJsonValue>

#include <functional>
#include <map>
#include <string>

namespace tolvane::lsp {

class TMessageReader;

// The error codes of JSON-RPC and of the protocol that the server answers with.
enum ErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
  kRequestFailed = -32803,
};

// Thrown by a handler to answer its request with this error in place of a result.
class EResponseError : public rtl::Exception {
public:
  EResponseError(int code, const std::string& message) : rtl::Exception(message), FCode(code) {}
  int Code() const { return FCode; }

private:
  int FCode;
};

// Routes each message read to the handler of its method and keeps the connection's life:
// nothing but initialize is served before it (-32002 for a request, a notification is
// dropped), nothing after shutdown, and exit ends the loop. An unknown method gets -32601
// when it is a request and is ignored when it is a notification. A handler's EResponseError
// becomes the error of its response, any other failure -32603 with its message.
class TDispatcher {
public:
  using RequestHandler = std::function<QJsonValue(const QJsonValue& params)>;
  using NotificationHandler = std::function<void(const QJsonValue& params)>;
  using ResponseHandler = std::function<void(const QJsonValue& result, const QJsonObject* error)>;

  explicit TDispatcher(TMessageWriter& writer) : FWriter(writer) {}

  // initialize's handler gives the result that the client receives, its capabilities.
  void OnRequest(const std::string& method, RequestHandler handler);
  void OnNotification(const std::string& method, NotificationHandler handler);

  void Notify(const std::string& method, const QJsonValue& params);
  // A request to the client; its answer, when one comes, goes to the handler.
  void Request(const std::string& method, const QJsonValue& params, ResponseHandler handler);

  // Serves messages until exit or the input's end; the exit status: 0 after shutdown, 1
  // otherwise, also for input that cannot be followed (told on standard error).
  int Serve(TMessageReader& reader);

  // Handles one message's body; false once exit came.
  bool Handle(const std::string& body);

private:
  enum class EState { Starting, Running, ShutDown };

  void Answer(const QJsonValue& id, const QJsonValue& result);
  void AnswerError(const QJsonValue& id, int code, const std::string& message);
  void HandleRequest(const QJsonValue& id, const std::string& method, const QJsonValue& params);
  void HandleNotification(const std::string& method, const QJsonValue& params);
  void HandleResponse(const QJsonObject& message);

  TMessageWriter& FWriter;
  std::map<std::string, RequestHandler> FRequests;
  std::map<std::string, NotificationHandler> FNotifications;
  std::map<int, ResponseHandler> FPending;
  int FNextRequestId = 1;
  EState FState = EState::Starting;
  bool FExited = false;
};

} // namespace tolvane::lsp
