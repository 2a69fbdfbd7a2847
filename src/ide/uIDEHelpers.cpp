/*
 * Asks the IDE's services for editors, modules and projects, reads editor text, opens files and
 * writes messages. QueryCast and IDEService raise when an interface is lacking, while QueryTest
 * gives an empty reference where its lack is an ordinary answer. Functions that return bool with
 * an output reference empty it first, so false leaves it empty.
 */
#include "ide/uIDEHelpers.h"

#include "ide/OTAQuery.h"
#include "rtl/Exceptions.h"
#include "rtl/TextCase.h"

namespace vantor::inline VANTOR_BUILD_NS {

using namespace ota;

IntfPtr<IOTAEditor> GetCurrentEditor() {
  if (!IDEService<IOTAModuleServices>()->CurrentModule()) return {};
  if (IntfPtr<IOTAEditBuffer> buffer = IDEService<IOTAEditorServices>()->GetTopBuffer())
    return QueryCast<IOTAEditor>(buffer);
  // This function is no template, so the branch must compile even in builds that skip it.
  if constexpr (kBuild.toolServicesFallback) {
    // The older IDE can have a current file without a top buffer; its tool services know it.
    if (!ToolServices) return {};
    IntfPtr<IOTAEditor> editor;
    // The result can be ignored: without a match editor stays empty.
    FindModuleEditorByFileName(IDEService<IOTAModuleServices>()->CurrentModule().Get(),
                               ToolServices->GetCurrentFile(), editor);
    return editor;
  }
  return {};
}

IntfPtr<IOTASourceEditor> GetCurrentSourceEditor() { return QueryTest<IOTASourceEditor>(GetCurrentEditor()); }

void ReadEditorText(IOTAEditReader* reader, std::string& text) {
  constexpr std::int32_t kBlockSize = 4096;
  text.clear();
  char block[kBlockSize];
  std::int32_t offset = 0;
  std::int32_t read = 0;
  // A text of 10000 bytes comes as 4096, 4096 and 1808, and the short block ends the loop; for
  // 8192 bytes a third call that returns 0 ends it.
  do {
    read = reader->GetText(offset, block, kBlockSize);
    if (read <= 0) break;
    text.append(block, static_cast<std::size_t>(read));
    offset += read;
  } while (read == kBlockSize);
}

// The copy is filled only when the reader lacks IOTAEditReaderText, so callers must use the
// returned reference and not copy.
const std::string& EditorText(IOTAEditReader* reader, std::string& copy) {
  if (const IntfPtr<IOTAEditReaderText> text = QueryTest<IOTAEditReaderText>(reader)) return text->GetWholeText();
  ReadEditorText(reader, copy);
  return copy;
}

void OpenAndShowFile(const std::string& fileName) {
  const IntfPtr<IOTAModuleServices> modules = IDEService<IOTAModuleServices>();
  IntfPtr<IOTAModule> module = modules->FindModule(fileName);
  if (!module) {
    if (!IDEService<IOTAActionServices>()->OpenFile(fileName)) return;
    // The first lookup came before the file was opened, so the module is sought again.
    module = modules->FindModule(fileName);
  }
  if (!module) return;
  for (std::int32_t i = 0; i < module->GetModuleFileCount(); ++i) {
    if (IntfPtr<IOTASourceEditor> editor = QueryTest<IOTASourceEditor>(module->GetModuleFileEditor(i))) {
      editor->Show();
      return;
    }
  }
}

// Adds to names without clearing it first.
void GetModuleFileNames(IOTAModule* module, rtl::TStringList& names) {
  const std::int32_t count = module->GetModuleFileCount();
  for (std::int32_t i = 0; i < count; ++i) names.Add(module->GetModuleFileEditor(i)->GetFileName());
}

bool FindProjectGroup(IntfPtr<IOTAProjectGroup>& group) {
  group.Reset();
  const IntfPtr<IOTAModuleServices> modules = IDEService<IOTAModuleServices>();
  const std::int32_t count = modules->GetModuleCount();
  for (std::int32_t i = 0; i < count; ++i) {
    group = QueryTest<IOTAProjectGroup>(modules->GetModule(i));
    if (group) return true;
  }
  return false;
}

// A group without an active project gives false too, as the result only tells whether project is
// set.
bool FindActiveProject(IntfPtr<IOTAProject>& project) {
  project.Reset();
  try {
    IntfPtr<IOTAProjectGroup> group;
    if (FindProjectGroup(group)) project = group->GetActiveProject();
  } catch (...) {
    // Whatever the IDE raises while asking means: no active project.
    project.Reset();
  }
  return static_cast<bool>(project);
}

bool GetModuleSourceEditor(IOTAModule* module, IntfPtr<IOTASourceEditor>& editor) {
  editor.Reset();
  // A null module raises here, where FindModuleEditorByFileName returns false.
  if (module == nullptr) throw rtl::EAssertionFailed("uIDEHelpers", __LINE__);
  for (std::int32_t i = 0; i < module->GetModuleFileCount(); ++i) {
    editor = QueryTest<IOTASourceEditor>(module->GetModuleFileEditor(i));
    if (editor) return true;
  }
  return false;
}

void AddMessageToView(const std::string& fileName, const std::string& messageText, const std::string& prefixText,
                      std::int32_t line, std::int32_t column) {
  // Without a services object at all there is no message view to write to.
  if (!BorlandIDEServices) return;
  // With a services object that lacks the message service, this still raises.
  IDEService<IOTAMessageServices>()->AddToolMessage(fileName, messageText, prefixText, line, column);
}

// The first editor whose file name matches without regard to case wins; empty candidates are
// passed over before their name is asked.
bool FindModuleEditorByFileName(IOTAModule* module, const std::string& fileName, IntfPtr<IOTAEditor>& editor) {
  editor.Reset();
  if (module == nullptr) return false;
  for (std::int32_t i = 0; i < module->GetModuleFileCount(); ++i) {
    IntfPtr<IOTAEditor> candidate = module->GetModuleFileEditor(i);
    if (candidate && rtl::AnsiSameText(candidate->GetFileName(), fileName)) {
      editor = candidate;
      return true;
    }
  }
  return false;
}

} // namespace vantor::inline VANTOR_BUILD_NS
