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

private:
  void ReadSource();
  bool CheckAlreadyUsed(const std::string& unitName, TUsesPart part);
  bool InterfaceHasTwoClauses() const;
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
};

} // namespace vantor::inline VANTOR_BUILD_NS
