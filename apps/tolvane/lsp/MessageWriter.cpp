/*
 * Sends a JSON object as compact text after its length in bytes, holding a lock so that threads'
 * messages never interleave.
 */
#include "MessageWriter.h"

#include <QJsonDocument>

namespace tolvane::lsp {

bool TMessageWriter::Write(const QJsonObject& message) {
  const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
  const std::lock_guard<std::mutex> hold(FLock);
  FOut << "Content-Length: " << body.size() << "\r\n\r\n";
  FOut.write(body.constData(), body.size());
  FOut.flush();
  return static_cast<bool>(FOut);
}

} // namespace tolvane::lsp
