#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::lsp {

// A place in a text as the protocol gives it: a line from 0, and the UTF-16 code units
// before it on that line. A line ends at LF, CR LF or a lone CR.
struct Position {
  std::size_t line = 0;
  std::size_t character = 0;
};

// The byte offset in the UTF-8 text of the position. A character past its line's end is
// that end, a line past the text's last is the text's end, and a position inside a
// character that takes two code units is the start of that character.
std::size_t OffsetAt(std::string_view text, Position position);
// The position of the byte offset (clamped to the text's end); the inverse of OffsetAt.
Position PositionAt(std::string_view text, std::size_t offset);

// The texts of the documents open in the editor, as the editor has them, saved or not; the
// server works on these, never on the files of open documents.
class TDocuments {
public:
  struct Document {
    std::string text;
    long long version = 0;
    std::string languageId;
  };

  void Open(const std::string& uri, Document document);
  // The whole text replaced.
  void Replace(const std::string& uri, std::string text, long long version);
  // The text between the two positions replaced; throws rtl::EArgumentException for a
  // document not open or an end before the start.
  void Edit(const std::string& uri, Position start, Position end, const std::string& text, long long version);
  void Close(const std::string& uri);

  // The open document, or null.
  const Document* Find(const std::string& uri) const;

private:
  Document& Get(const std::string& uri);
  std::map<std::string, Document> FDocuments;
};

} // namespace tolvane::lsp
