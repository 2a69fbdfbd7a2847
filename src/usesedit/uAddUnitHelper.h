#pragma once

#include "VantorBuild.h"
#include "ota/ToolsAPI.h"
#include "rtl/Exceptions.h"
#include "usesedit/UsesEntryRemoval.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vantor::inline VANTOR_BUILD_NS {

// Where a unit name goes: the uses clause of a unit's interface or implementation part,
// or the single uses clause of a program or library.
// A fixed underlying type: any value the caller passes is a valid one, and the editor
// refuses those it does not know.
enum TUsesPart : int { upInterface, upImplementation, upProgram };

// A uses clause that cannot take the unit: a keyword the edit needs is missing (empty
// message), a list does not end in a semicolon, or the unit is used already.
class EUsesClauseErrors : public rtl::Exception {
public:
  using rtl::Exception::Exception;
  ~EUsesClauseErrors() override;
};

// The unit name that a file name, or a name as the user typed it, stands for: without the
// folder, and without the last extension when that is .pas or .dcu (letter case ignored),
// so that System.SysUtils stays System.SysUtils.
std::string UnitNameOfFile(const std::string& fileName);

// The source lines that the editor's consistency checks name in their failures.
inline constexpr int kNoEditBufferCheckLine = 50;
inline constexpr int kUnknownPartCheckLine = 102;

// What one AddUnit did.
enum class TAddOutcome {
  Added,         // the name is in the chosen clause
  Moved,         // taken out of the implementation list, then added to the interface's
  NotAddedAfterMove, // taken out of the implementation list, and the interface's could not take it
  AlreadyUsed,   // refused, EUsesClauseErrors raised
  ClauseErrors,  // nothing written; the name was offered for the clipboard
  MoveRefused,   // the move would break a branch of the conditional compilation; nothing
                 // written, the name offered for the clipboard
  Declined,      // the user answered No to the move
  Cancelled,     // the user answered Cancel; rtl::EAbort raised
};

struct TAddUnitReport {
  TAddOutcome outcome = TAddOutcome::Added;
  std::int32_t insertedAt = -1;  // where the name starts in the text after the addition
  std::int32_t removedFrom = -1; // where a moved entry started in the text before the move
};

// Adds unit names to the uses clauses of one source editor's buffer; every change is one
// undoable writer, so one undo step in the editor.
class TAddUnitHelper {
public:
  // The active source editor of the IDE.
  TAddUnitHelper();
  explicit TAddUnitHelper(ota::IntfPtr<ota::IOTASourceEditor> sourceEditor);

  // The part that the editor's cursor stands in; upProgram for a program file.
  TUsesPart GetCursorPart();
  // Raises EUsesClauseErrors when the unit is used already and rtl::EAbort when the user
  // cancels; reports every other uses-clause problem itself.
  void AddUnit(const std::string& unitName, TUsesPart part);
  // What the last AddUnit did, also when it raised: for a caller that tells its user more
  // than the message boxes do.
  const TAddUnitReport& LastReport() const { return FReport; }

private:
  void ReadSource();
  bool CheckAlreadyUsed(const std::string& unitName, TUsesPart part);
  [[noreturn]] void Refuse(const std::string& unitName);
  bool InterfaceHasTwoClauses();
  struct TUnitClauses {
    std::int32_t interfaceEnd = -1, interfaceUses = -1, implementationEnd = -1, implementationUses = -1;
  };
  const TUnitClauses& UnitClauses();
  bool RemoveFromUses(const std::string& unitName, std::int32_t position);
  bool MoveServesEveryBranch(const std::string& unitName, std::int32_t position,
                             const std::vector<TextSpan>& spans) const;
  void AddToProgram(const std::string& unitName);
  void AddToUnitPart(const std::string& unitName, TUsesPart part);
  void GuardedAdd(const std::string& unitName,
                  const std::function<void(ota::IntfPtr<ota::IOTAEditWriter>& writer)>& add);
  void InsertUsesClause(std::int32_t position, const std::string& unitName, ota::IOTAEditWriter* writer);
  void AppendToUses(std::int32_t usesStart, const std::string& unitName, bool programList,
                    ota::IOTAEditWriter* writer);
  std::int32_t EditorRightMargin();
  std::int32_t ProgramHeadingEnd(std::int32_t keywordEnd) const;
  void OfferClipboard(const std::string& unitName);

  ota::IntfPtr<ota::IOTASourceEditor> FSourceEditor;
  ota::IntfPtr<ota::IOTAEditBuffer> FEditBuffer;
  std::string FSource;
  TAddUnitReport FReport;
  std::int32_t FNameSearchFrom = -1; // where an appended name is looked for after its writer
  TUnitClauses FClauses;               // of FSource, while FClausesKnown
  bool FClausesKnown = false;
};

} // namespace vantor::inline VANTOR_BUILD_NS
