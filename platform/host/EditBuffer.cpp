/*
 * Lets add-ins read, edit and view an open source file through reference-counted interface
 * objects. TEditBuffer owns the document, the options and the view; the reader, writer, view and
 * options objects it creates forward their calls to these, and positions are copied into the
 * interface's own types. A view exists only after OpenView, while reading and writing work from
 * construction on.
 */
#include "host/EditBuffer.h"

#include "host/Ide.h"
#include "host/UndoableWriter.h"
#include "ota/InterfacedObject.h"

#include <cstring>

namespace host {
namespace {

using ota::IntfPtr;

// Readers, writers, views and options hold the buffer, so that the document they work on
// lives as long as they do even when the module is closed meanwhile.
class TEditReader : public ota::TInterfacedObject<ota::IOTAEditReader, ota::IOTAEditReaderText> {
public:
  explicit TEditReader(TEditBuffer* buffer) : FBuffer(buffer) {}
  int32_t GetText(int32_t offset, char* buffer, int32_t count) override {
    return FBuffer->Document().GetText(offset, buffer, count);
  }
  const std::string& GetWholeText() override { return FBuffer->Document().Text(); }

private:
  IntfPtr<TEditBuffer> FBuffer;
};

class TEditWriter : public ota::TInterfacedObject<ota::IOTAEditWriter> {
public:
  explicit TEditWriter(TEditBuffer* buffer) : FBuffer(buffer), FWriter(buffer->Document().CreateUndoableWriter()) {}
  void CopyTo(int32_t offset) override { FWriter->CopyTo(offset); }
  void DeleteTo(int32_t offset) override { FWriter->DeleteTo(offset); }
  // A null text inserts nothing. The length comes from strlen, so the text ends at its first zero
  // byte.
  void Insert(const char* text) override {
    if (text != nullptr) FWriter->Insert(std::string_view(text, std::strlen(text)));
  }
  ota::TOTACharPos GetCurrentPos() override {
    const CharPos position = FWriter->GetCurrentPos();
    return {position.CharIndex, position.Line};
  }

private:
  IntfPtr<TEditBuffer> FBuffer; // declared first: the writer closes before the buffer may go
  std::unique_ptr<UndoableWriter> FWriter;
};

class TEditViewObject : public ota::TInterfacedObject<ota::IOTAEditView> {
public:
  explicit TEditViewObject(TEditBuffer* buffer) : FBuffer(buffer) {}
  ota::TOTAEditPos GetCursorPos() override {
    const EditPos cursor = View().GetCursorPos();
    return {cursor.Col, cursor.Line};
  }
  void ConvertPos(bool editPosToCharPos, ota::TOTAEditPos& editPos, ota::TOTACharPos& charPos) override {
    if (editPosToCharPos) {
      const CharPos converted = View().ConvertPos(EditPos{editPos.Col, editPos.Line});
      charPos = {converted.CharIndex, converted.Line};
    } else {
      const EditPos converted = View().ConvertPos(CharPos{charPos.CharIndex, charPos.Line});
      editPos = {converted.Col, converted.Line};
    }
  }
  int32_t CharPosToPos(ota::TOTACharPos charPos) override {
    return View().CharPosToPos(CharPos{charPos.CharIndex, charPos.Line});
  }

private:
  // Not null here: GetTopView makes this object only once the buffer has a view, and the buffer
  // keeps that view until it is destroyed.
  EditView& View() { return *FBuffer->View(); }
  IntfPtr<TEditBuffer> FBuffer;
};

class TBufferOptionsObject : public ota::TInterfacedObject<ota::IOTABufferOptions> {
public:
  explicit TBufferOptionsObject(TEditBuffer* buffer) : FBuffer(buffer) {}
  int32_t GetRightMargin() override { return FBuffer->Options().GetRightMargin(); }

private:
  IntfPtr<TEditBuffer> FBuffer;
};

} // namespace

TEditBuffer::TEditBuffer(Ide* ide, const std::string& fileName) : FIde(ide) { FDocument.LoadFromFile(fileName); }

TEditBuffer::~TEditBuffer() = default;

std::string TEditBuffer::GetFileName() { return FDocument.FileName(); }

void TEditBuffer::Show() {
  if (FIde != nullptr) FIde->ShowEditor(this);
}

IntfPtr<ota::IOTAEditReader> TEditBuffer::CreateReader() { return IntfPtr<ota::IOTAEditReader>(new TEditReader(this)); }

IntfPtr<ota::IOTAEditWriter> TEditBuffer::CreateUndoableWriter() {
  return IntfPtr<ota::IOTAEditWriter>(new TEditWriter(this));
}

// Gives an empty pointer until OpenView has run, so callers must test it. Each call makes a new
// object, yet all of them share the buffer's single view and its cursor.
IntfPtr<ota::IOTAEditView> TEditBuffer::GetTopView() {
  if (!FView) return {};
  return IntfPtr<ota::IOTAEditView>(new TEditViewObject(this));
}

IntfPtr<ota::IOTABufferOptions> TEditBuffer::GetBufferOptions() {
  return IntfPtr<ota::IOTABufferOptions>(new TBufferOptionsObject(this));
}

// Calling it again keeps the existing view, and with it the cursor position that view objects
// already handed out report.
void TEditBuffer::OpenView() {
  if (!FView) FView = std::make_unique<EditView>(FDocument);
}

void TFormEditor::Show() {
  if (FIde != nullptr) FIde->ShowEditor(this);
}

} // namespace host
