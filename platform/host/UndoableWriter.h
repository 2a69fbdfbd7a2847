#pragma once

#include "host/EditPositions.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace host {

class TextDocument;

// Edits a document as a pass over its text as it was when the writer was created: the
// writer's position moves forward through that original text, copying it, deleting it or
// inserting new text before it. Destroying the writer keeps the rest of the original text
// and makes all its edits one undo step (none when it deleted and inserted nothing).
//
// Offsets past the end of the original text are taken as its end. An offset before the
// writer's position raises rtl::Exception.
class UndoableWriter {
public:
  ~UndoableWriter();
  UndoableWriter(const UndoableWriter&) = delete;
  UndoableWriter& operator=(const UndoableWriter&) = delete;

  // Keeps the original text from the position up to offset.
  void CopyTo(std::int32_t offset);
  // Drops the original text from the position up to offset.
  void DeleteTo(std::int32_t offset);
  // Inserts text before the position; each CR, LF or CR LF in it becomes one CR LF.
  void Insert(std::string_view text);
  // Where the next output goes in the new text: one-based line, zero-based column.
  CharPos GetCurrentPos() const;

  // The writer's position in the original text.
  std::int32_t Position() const { return FPosition; }

private:
  friend class TextDocument;
  explicit UndoableWriter(TextDocument& document);
  void Detach() { FDocument = nullptr; }
  std::int32_t MoveTo(std::int32_t offset, const char* operation);

  TextDocument* FDocument;
  std::int32_t FOriginalLength;
  std::int32_t FPosition = 0; // in the original text
  std::int32_t FOutput = 0;   // in the document's current text
  bool FTyping = false;       // made by TextDocument::CreateTypingWriter
  bool FJoinsTyping = false;  // its step may join the last one
  struct Pending; // the changes made so far
  std::unique_ptr<Pending> FPending;
};

} // namespace host
