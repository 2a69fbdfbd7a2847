#pragma once

#include <QJsonObject>

#include <mutex>
#include <ostream>

namespace tolvane::lsp {

// Writes messages of the base protocol, each whole and flushed before the next begins, from
// any thread. Nothing else may write to its stream.
class TMessageWriter {
public:
  explicit TMessageWriter(std::ostream& out) : FOut(out) {}

  // False once the stream can take no more (the client went away).
  bool Write(const QJsonObject& message);

private:
  std::ostream& FOut;
  std::mutex FLock;
};

} // namespace tolvane::lsp
