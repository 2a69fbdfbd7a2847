#pragma once

#include "VantorBuild.h"
#include "ota/ToolsAPI.h"
#include "rtl/StringList.h"

#include <cstdint>
#include <string>

// The sequences of IDE calls that the add-in needs again and again. Nothing is kept: each
// call asks the IDE anew. Where the IDE has nothing to offer the result is an empty
// reference; an out argument is cleared first, so it is empty whenever nothing is found.
namespace vantor::inline VANTOR_BUILD_NS {

ota::IntfPtr<ota::IOTAEditor> GetCurrentEditor();
ota::IntfPtr<ota::IOTASourceEditor> GetCurrentSourceEditor();

// The whole text of the buffer, read in blocks of 4096 bytes, as the reader delivers it.
void ReadEditorText(ota::IOTAEditReader* reader, std::string& text);
// The editor's whole text: the buffer's own where the reader lends it (IOTAEditReaderText),
// valid while the reader is held and showing its edits at once; else read into copy with
// ReadEditorText, as it stood.
const std::string& EditorText(ota::IOTAEditReader* reader, std::string& copy);

// Opens the file in the IDE unless it is open, and shows its source editor.
void OpenAndShowFile(const std::string& fileName);

// Appends the file names of the module's files (source, form) to the list.
void GetModuleFileNames(ota::IOTAModule* module, rtl::TStringList& names);

bool FindProjectGroup(ota::IntfPtr<ota::IOTAProjectGroup>& group);
bool FindActiveProject(ota::IntfPtr<ota::IOTAProject>& project);
bool GetModuleSourceEditor(ota::IOTAModule* module, ota::IntfPtr<ota::IOTASourceEditor>& editor);

void AddMessageToView(const std::string& fileName, const std::string& messageText, const std::string& prefixText,
                      std::int32_t line, std::int32_t column);

// The module's file editor whose file name is fileName, compared in the user's locale: the
// way from the older tool services' current file name to its editor.
bool FindModuleEditorByFileName(ota::IOTAModule* module, const std::string& fileName,
                                ota::IntfPtr<ota::IOTAEditor>& editor);

} // namespace vantor::inline VANTOR_BUILD_NS
