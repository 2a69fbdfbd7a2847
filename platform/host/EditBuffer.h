#pragma once

#include "host/BufferOptions.h"
#include "host/EditView.h"
#include "host/TextDocument.h"
#include "ota/NotifierObject.h"

#include <memory>
#include <string>

namespace host {

class Ide;

// The source editor of an open module: an edit buffer over a document loaded from the
// module's file. The buffer has a view from the first time it is shown.
class TEditBuffer : public ota::TNotifierObject<ota::IOTAEditBuffer> {
public:
  // Loads the file; rtl::Exception when it cannot be read.
  TEditBuffer(Ide* ide, const std::string& fileName);
  ~TEditBuffer() override;

  std::string GetFileName() override;
  void Show() override;
  ota::IntfPtr<ota::IOTAEditReader> CreateReader() override;
  ota::IntfPtr<ota::IOTAEditWriter> CreateUndoableWriter() override;
  ota::IntfPtr<ota::IOTAEditView> GetTopView() override;
  ota::IntfPtr<ota::IOTABufferOptions> GetBufferOptions() override;

  TextDocument& Document() { return FDocument; }
  BufferOptions& Options() { return FOptions; }
  // Null until the buffer is shown.
  EditView* View() { return FView.get(); }
  void OpenView();
  // After the IDE has gone, Show does nothing; the text stays readable and writable.
  void DetachFromIde() { FIde = nullptr; }

private:
  Ide* FIde;
  TextDocument FDocument;
  BufferOptions FOptions;
  std::unique_ptr<EditView> FView;
};

// A module file that is not source, such as a unit's form file: it has a name and can be
// brought to the front, nothing more.
class TFormEditor : public ota::TNotifierObject<ota::IOTAEditor> {
public:
  TFormEditor(Ide* ide, std::string fileName) : FIde(ide), FFileName(std::move(fileName)) {}

  std::string GetFileName() override { return FFileName; }
  void Show() override;

  void SetFileName(std::string fileName) { FFileName = std::move(fileName); }
  void DetachFromIde() { FIde = nullptr; }

private:
  Ide* FIde;
  std::string FFileName;
};

} // namespace host
