/*
 * Edits the document as it walks the original text, collecting the change each replacement returns
 * until the destructor hands them over together. Two offsets advance: one in the original, one in
 * the current text. What follows the second must be the original text not yet passed, so nothing
 * else may edit the document meanwhile.
 */
#include "host/UndoableWriter.h"

#include "host/TextDocument.h"
#include "rtl/Exceptions.h"
#include "rtl/LineBreaks.h"

#include <string>
#include <vector>

namespace host {

struct UndoableWriter::Pending {
  std::vector<TextDocument::TextChange> Changes;
};

UndoableWriter::UndoableWriter(TextDocument& document)
    : FDocument(&document), FOriginalLength(document.Length()), FPending(std::make_unique<Pending>()) {}

UndoableWriter::~UndoableWriter() {
  // After Detach the collected changes are simply discarded with the writer.
  if (FDocument != nullptr) FDocument->CloseWriter(std::move(FPending->Changes), FTyping, FJoinsTyping);
}

std::int32_t UndoableWriter::MoveTo(std::int32_t offset, const char* operation) {
  if (FDocument == nullptr) throw rtl::Exception("The writer's buffer has been closed");
  if (offset < FPosition)
    throw rtl::Exception(std::string(operation) + "(" + std::to_string(offset) + ") lies before the writer's position " +
                         std::to_string(FPosition) + "; a writer only moves forward");
  // With length 10 and position 8, offset 50 yields a count of 2; repeating it yields 0.
  const std::int32_t target = offset < FOriginalLength ? offset : FOriginalLength;
  const std::int32_t count = target - FPosition;
  FPosition = target;
  return count;
}

void UndoableWriter::CopyTo(std::int32_t offset) { FOutput += MoveTo(offset, "CopyTo"); }

void UndoableWriter::DeleteTo(std::int32_t offset) {
  const std::int32_t count = MoveTo(offset, "DeleteTo");
  // FOutput stays put, because the text behind the deleted run closes up to it.
  if (count > 0) FPending->Changes.push_back(FDocument->Replace(FOutput, count, {}));
}

void UndoableWriter::Insert(std::string_view text) {
  if (FDocument == nullptr) throw rtl::Exception("The writer's buffer has been closed");
  if (text.empty()) return;
  const std::string adjusted = rtl::AdjustLineBreaks(std::string(text));
  FPending->Changes.push_back(FDocument->Replace(FOutput, 0, adjusted));
  // Counts adjusted bytes: a lone LF advances by 2, not 1.
  FOutput += static_cast<std::int32_t>(adjusted.size());
}

CharPos UndoableWriter::GetCurrentPos() const {
  if (FDocument == nullptr) throw rtl::Exception("The writer's buffer has been closed");
  return FDocument->OffsetToCharPos(FOutput);
}

} // namespace host
