#pragma once

#include "VantorBuild.h"
#include "ota/ToolsAPI.h"
#include "pascal/UsesEntryRemoval.h"
#include "pascal/uUsesParser.h"
#include "rtl/Exceptions.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantor::inline VANTOR_BUILD_NS {

// Where a unit name goes: the uses clause of a unit's interface or implementation part,
// or the single uses clause of a program or library.
// A fixed underlying type: any value the caller passes is a valid one, and the editor
// refuses those it does not know.
enum TUsesPart : int { upInterface, upImplementation, upProgram };

// A uses clause that cannot take the unit: a keyword the edit needs is missing (empty
// message) or a list does not end in a semicolon. The editor raises it while it edits and
// catches it there, where the user is offered the name for the clipboard; the Add Unit
// command raises it for a unit that is used already, which ends the command.
class EUsesClauseErrors : public rtl::Exception {
public:
  using rtl::Exception::Exception;
  ~EUsesClauseErrors() override;
};

// The unit name that a file name, or a name as the user typed it, stands for: without the
// folder, and without the last extension when that is a unit source's or a compiled unit's
// (.pas, .pp, .dcu, .ppu; letter case ignored), so that System.SysUtils stays System.SysUtils.
std::string UnitNameOfFile(const std::string& fileName);

// The unit that an entry (a unit name, or a file name) stands for, and why a uses list
// cannot hold it: no identifier (for the newer IDE, no identifiers joined by dots), a
// reserved word, or a word the scanner reads as a keyword of its own (WhyNotAUnitName);
// empty when it can.
struct TEntryUnit {
  std::string unit;
  std::string why;
};
TEntryUnit UnitOfEntry(const std::string& entry);

// The source lines that the editor's consistency checks name in their failures.
inline constexpr int kNoEditBufferCheckLine = 50;
inline constexpr int kUnknownPartCheckLine = 102;

// What adding one unit came to.
enum class TAddOutcome {
  Added,         // the name is in the chosen clause
  Moved,         // taken out of the implementation list, then added to the interface's
  NotAddedAfterMove, // taken out of the implementation list, and the interface's could not take it
  AlreadyUsed,   // refused: the unit is used already; nothing written
  ClauseErrors,  // nothing written; the name was offered for the clipboard
  MoveRefused,   // the move would break a branch of the conditional compilation; nothing
                 // written, the name offered for the clipboard
  Declined,      // the user answered No to the move
  Cancelled,     // the user answered Cancel; no unit after it is tried
  NotAUnitName,  // refused before the source was looked at: no name a uses list can hold
};

struct TAddUnitReport {
  std::string unit; // the unit name, as it went into the uses list or was refused
  TAddOutcome outcome = TAddOutcome::Added;
  // Why a unit was refused (AlreadyUsed, NotAUnitName), in words for the user; else empty.
  std::string why;
  std::int32_t insertedAt = -1;  // where the name starts in the text after the addition
  std::int32_t removedFrom = -1; // where a moved entry started in the text before the move
  // The innermost conditional block the added name stands in, as the pass that found its
  // place saw it: where the block's opening directive starts, and where the branch the name
  // is in starts ({$ELSE}, {$ELSEIF}, else the opening directive); -1 outside any block.
  // Both lie before the name, so they are places in the text after the addition too.
  std::int32_t blockOpening = -1;
  std::int32_t blockBranch = -1;
};

// Told of each unit as soon as it is done, before the next one is tried: a front end tells
// its user there, or takes back what it has no editor to let the user undo. What it raises
// ends the additions and leaves AddUnits.
using TUnitDone = std::function<void(const TAddUnitReport&)>;

// Adds unit names to the uses clauses of one source editor's buffer; every change is one
// undoable writer, so one undo step in the editor.
class TAddUnitHelper {
public:
  // The active source editor of the IDE.
  TAddUnitHelper();
  explicit TAddUnitHelper(ota::IntfPtr<ota::IOTASourceEditor> sourceEditor);

  // The part that the editor's cursor stands in; upProgram for a program or a library
  // (SourceHeadingOf), whatever the file's name.
  TUsesPart GetCursorPart();
  // Adds the unit name to the part, asking the user where the add-in asks (the move, the
  // clipboard); what it came to. Raises only what the IDE raises and the consistency checks.
  TAddUnitReport AddUnit(const std::string& unitName, TUsesPart part);
  // Adds the unit of each entry in order, an entry being a unit name or a file name
  // (UnitNameOfFile); one report for each entry tried, in their order, each also given to
  // done. An entry that names no unit a uses list can hold is refused without a look at the
  // source; a unit that is refused or not added does not stop the others; Cancel stops.
  std::vector<TAddUnitReport> AddUnits(const std::vector<std::string>& entries, TUsesPart part,
                                       const TUnitDone& done = {});

private:
  void ReadSource();
  bool CheckAlreadyUsed(const std::string& unitName, TUsesPart part);
  bool Refuse(const std::string& unitName);
  bool InterfaceHasTwoClauses();
  struct TUnitClauses {
    std::int32_t interfaceEnd = -1, interfaceUses = -1, implementationEnd = -1, implementationUses = -1;
  };
  TUnitClauses UnitClauses();
  bool RemoveFromUses(const std::string& unitName, std::int32_t position);
  bool MoveServesEveryBranch(const std::string& unitName, std::int32_t position,
                             const std::vector<pascal::TTextRange>& spans);
  void NoteBlockAt(std::int32_t editPosition);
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
  const std::string& Source() const { return *FSourceText; }

  // The source as ReadSource found it: the buffer's own text where the IDE lends it, which
  // changes with each writer's edit (so everything is found in it before the writer writes,
  // and it is read anew after), else a copy in FSourceCopy.
  ota::IntfPtr<ota::IOTAEditReader> FReader;
  std::string FSourceCopy;
  const std::string* FSourceText = &FSourceCopy;
  // The one pass over the source that every question about it shares; made anew with each read.
  std::optional<pascal::TUsesOutline> FOutline;
  TAddUnitReport FReport; // of the addition under way
  std::int32_t FNameSearchFrom = -1; // where an appended name is looked for after its writer
};

} // namespace vantor::inline VANTOR_BUILD_NS
