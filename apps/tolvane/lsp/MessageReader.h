#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace tolvane::lsp {

// The largest body of one message that is read: a whole document sent on open, with its
// JSON escapes, fits many times over. A longer one ends the connection unread.
inline constexpr std::size_t kMaxMessageSize = std::size_t{64} * 1024 * 1024;
// The most bytes a message's header may take, all of its fields together.
inline constexpr std::size_t kMaxHeaderSize = 8 * 1024;

// What the reader found next: a message's body, the input's end between two messages, or
// input that cannot be followed any further (the problem says why).
struct ReadResult {
  enum class Kind { Message, End, Broken };
  Kind kind = Kind::End;
  std::string body;
  std::string problem;
};

// Reads the messages of the base protocol, each a header of "Name: value" lines ending in
// CR LF, a blank line, then Content-Length bytes of body. Any bytes are taken: a header that
// cannot be read, or a length beyond kMaxMessageSize, gives Broken, as there is then no
// telling where the next message begins. The body itself is not looked at.
class TMessageReader {
public:
  explicit TMessageReader(std::streambuf& in) : FIn(in) {}

  ReadResult Next();

private:
  std::streambuf& FIn;
};

} // namespace tolvane::lsp
