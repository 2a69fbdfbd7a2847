#include "Documents.h"

#include "rtl/Exceptions.h"

#include <algorithm>

namespace tolvane::lsp {
namespace {

// The offset of the line's first byte; the text's size for a line past the last.
std::size_t LineStart(std::string_view text, std::size_t line) {
  std::size_t at = 0;
  // Each break sought as one byte (memchr), not as one of a set byte by byte: an edit near
  // the end of a document of megabytes passes every line before it.
  std::size_t nextCr = text.find('\r');
  for (std::size_t passed = 0; passed < line; ++passed) {
    if (nextCr < at)
      nextCr = text.find('\r', at);
    const std::size_t end = std::min(text.find('\n', at), nextCr);
    if (end == std::string_view::npos)
      return text.size();
    at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return at;
}

// The UTF-8 character's bytes from its first byte; a byte that begins none counts as one.
std::size_t CharacterBytes(unsigned char lead) { return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

} // namespace

std::size_t OffsetAt(std::string_view text, Position position) {
  std::size_t at = LineStart(text, position.line);
  for (std::size_t units = 0; at < text.size() && text[at] != '\r' && text[at] != '\n';) {
    const std::size_t bytes = std::min(CharacterBytes(static_cast<unsigned char>(text[at])), text.size() - at);
    // Four bytes make a character beyond the basic plane, two UTF-16 code units.
    units += bytes == 4 ? 2 : 1;
    if (units > position.character)
      break;
    at += bytes;
  }
  return at;
}

Position PositionAt(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  Position position;
  std::size_t lineStart = 0;
  for (std::size_t at = 0; at < offset; ++at) {
    if (text[at] == '\n' || (text[at] == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'))) {
      ++position.line;
      lineStart = at + 1;
    }
  }
  for (std::size_t at = lineStart; at < offset && text[at] != '\r';) {
    const std::size_t bytes = CharacterBytes(static_cast<unsigned char>(text[at]));
    position.character += bytes == 4 ? 2 : 1;
    at += bytes;
  }
  return position;
}

void TDocuments::Open(const std::string& uri, Document document) { FDocuments[uri] = std::move(document); }

TDocuments::Document& TDocuments::Get(const std::string& uri) {
  const auto found = FDocuments.find(uri);
  if (found == FDocuments.end())
    throw rtl::EArgumentException("the document is not open: " + uri);
  return found->second;
}

void TDocuments::Replace(const std::string& uri, std::string text, long long version) {
  Document& document = Get(uri);
  document.text = std::move(text);
  document.version = version;
}

void TDocuments::Edit(const std::string& uri, Position start, Position end, const std::string& text,
                      long long version) {
  Document& document = Get(uri);
  const std::size_t from = OffsetAt(document.text, start);
  const std::size_t to = OffsetAt(document.text, end);
  if (to < from)
    throw rtl::EArgumentException("a change's range ends before it starts in " + uri);
  document.text.replace(from, to - from, text);
  document.version = version;
}

void TDocuments::Close(const std::string& uri) { FDocuments.erase(uri); }

const TDocuments::Document* TDocuments::Find(const std::string& uri) const {
  const auto found = FDocuments.find(uri);
  return found == FDocuments.end() ? nullptr : &found->second;
}

} // namespace tolvane::lsp
