/*
 * Cuts a byte stream into message bodies. Next collects header lines up to a blank one, keeps only
 * the length they give, and then takes exactly that many bytes as the body. Each call starts where
 * the last one stopped, so after Broken the stream may stand in the middle of a message and
 * reading cannot resume.
 */
#include "MessageReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tolvane::lsp {
namespace {

ReadResult Broken(std::string problem) { return {ReadResult::Kind::Broken, {}, std::move(problem)}; }

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// " 42 " gives first 1 and last 2, hence two characters from 1. Blank text returns early, since
// substr would throw on npos.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

} // namespace

ReadResult TMessageReader::Next() {
  std::string header;
  std::size_t length = 0;
  bool hasLength = false;
  for (;;) {
    // One header line; a bare LF is taken as CR LF is, which costs nothing and helps a
    // client typed by hand.
    std::string line;
    for (;;) {
      const int c = FIn.sbumpc();
      if (c == std::streambuf::traits_type::eof()) {
        // Only an end before any header byte is a clean one.
        if (header.empty() && line.empty())
          return {ReadResult::Kind::End, {}, {}};
        return Broken("the input ended inside a message's header");
      }
      // Counts line endings and skipped fields too, which also bounds how long line can grow.
      header += static_cast<char>(c);
      if (header.size() > kMaxHeaderSize)
        return Broken("a message's header is longer than " + std::to_string(kMaxHeaderSize) + " bytes");
      if (c == '\n')
        break;
      line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty())
      break;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
      return Broken("a message's header has a line without a colon");
    if (Lowered(Trimmed(line.substr(0, colon))) != "content-length")
      continue;
    const std::string value = Trimmed(line.substr(colon + 1));
    std::size_t given = 0;
    // from_chars stops at the first non-digit, so "12x" is caught by the end check and a number
    // too large for size_t by the error.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), given);
    if (value.empty() || error != std::errc() || end != value.data() + value.size())
      return Broken("a message's Content-Length is not a number: '" + value + "'");
    // The same length given twice is accepted.
    if (hasLength && given != length)
      return Broken("a message's header gives two lengths");
    length = given;
    hasLength = true;
  }
  if (!hasLength)
    return Broken("a message's header has no Content-Length");
  if (length > kMaxMessageSize)
    return Broken("a message of " + std::to_string(length) + " bytes is longer than the limit of " +
                  std::to_string(kMaxMessageSize));
  // Read in pieces, so that a length that promises more than comes takes no more memory
  // than what arrived.
  std::string body;
  constexpr std::size_t kPiece = 64 * 1024;
  // A length of 150000 is read as 65536, 65536 and 18928 bytes; a length of 0 skips the loop and
  // gives an empty body.
  while (body.size() < length) {
    const std::size_t want = std::min(kPiece, length - body.size());
    const std::size_t had = body.size();
    body.resize(had + want);
    const auto got = FIn.sgetn(body.data() + had, static_cast<std::streamsize>(want));
    body.resize(had + static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
    if (got <= 0)
      return Broken("the input ended inside a message's body");
  }
  return {ReadResult::Kind::Message, std::move(body), {}};
}

} // namespace tolvane::lsp
