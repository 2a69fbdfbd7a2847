#pragma once

#include "LanguageServer.h"
#include "VantorBuild.h"

namespace host {
class Ide;
}

namespace vantor::inline VANTOR_BUILD_NS {

// The command tolvane.addUnit (arguments: the document's URI, the unit name, and optionally
// "interface", "implementation" or "program"): the uses-clause editor adds the unit to the
// document's text as the editor has it, in the IDE's buffer of its file, and the change goes
// to the client as a workspace edit; the file is never written here. A unit that is refused is
// told in the client; a move out of the implementation part is asked of the client first.
void ServeAddUnit(host::Ide& ide, tolvane::lsp::TLanguageServer& server);

class TUsesCompletion;

// Code actions at the cursor: for a word that names a unit the Add Unit search found and the
// document does not use yet, "Add unit NAME to the interface uses clause" and "... to the
// implementation uses clause" (in a program, "... to the uses clause"), each running
// tolvane.addUnit.
void ServeAddUnitActions(tolvane::lsp::TLanguageServer& server, TUsesCompletion& search);

} // namespace vantor::inline VANTOR_BUILD_NS
