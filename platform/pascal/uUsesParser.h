#pragma once

#include "pascal/PascalDialect.h"
#include "pascal/PascalNames.h"

#include "pascal/uPasParser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Questions about the uses clauses of a Pascal text. Each function scans the text anew with
// a scanner of its own and keeps nothing; positions are byte offsets, -1 where not found.
// Those that read unit names take the dialect, which decides whether a dot joins the parts
// of one name or ends the list.
namespace pascal {

// The ends of the "interface" and "implementation" keywords and the starts of the two
// parts' "uses" keywords.
void LocateUnitUsesClauses(const std::string& text, std::int32_t& interfaceEnd, std::int32_t& interfaceUses,
                           std::int32_t& implementationEnd, std::int32_t& implementationUses);

// What a source file is, as the keyword of its heading says.
enum class TSourceKind { Unit, Program, Library, Package, Unknown };

// The heading of a source text: its first word, comments, compiler directives and a UTF-8
// byte order mark stepped over. "package" is no reserved word, but as the first word it
// begins a package. Any other first word, or none, is an unknown kind: a heading that an
// include file holds, say, or a program that Free Pascal takes without one.
struct TSourceHeading {
  TSourceKind kind = TSourceKind::Unknown;
  std::int32_t keywordEnd = -1; // where the heading's first word ends; -1 for an unknown kind
  // A program or a library: a file with the single uses clause of a project.
  bool IsProgram() const { return kind == TSourceKind::Program || kind == TSourceKind::Library; }
};

TSourceHeading SourceHeadingOf(const std::string& text);

// The end of the "program" (or else "library") keyword and the start of the first "uses".
void LocateProjectUsesClause(const std::string& text, std::int32_t& headingEnd, std::int32_t& usesStart);

// Walks the list that follows the "uses" at position; position becomes the start of the
// token that ends it. True when that token is the closing ";".
bool LocateUsesListEnd(TDialect dialect, std::int32_t& position, const std::string& text, bool acceptInClauses);

bool IsInInterfacePart(const std::string& text, std::int32_t position);

// The start of the identifier that names the unit in the first or second uses clause, or
// -1; clauseIndex tells which clause (0 or 1).
std::int32_t LocateUnitInUses(TDialect dialect, const std::string& text, const std::string& unitName,
                              std::int32_t& clauseIndex);

// The start of the identifier that names the unit in a package's "contains" clause, or -1.
// "contains" is no reserved word: the clause is the one that begins with it as the first
// word of a declaration, behind a ";".
std::int32_t LocateUnitInContains(TDialect dialect, const std::string& text, const std::string& unitName);

// Where the entry that starts at entryPosition ends: at the next entry when a comma
// follows, else behind the name.
void LocateUsesEntryEnd(TDialect dialect, const std::string& text, std::int32_t entryPosition, std::int32_t& entryEnd);

// One unit name of a uses list: dotted names whole where the dialect has them
// (System.SysUtils), with the start of its first identifier.
struct TUsesListUnit {
  std::string name;
  std::int32_t position;
};

// The unit names of the list that follows the "uses" at usesStart, in order, as far as
// LocateUsesListEnd walks it with the same acceptInClauses; an "in 'file'" part names no
// unit.
std::vector<TUsesListUnit> LocateUsesListUnits(TDialect dialect, const std::string& text, std::int32_t usesStart,
                                               bool acceptInClauses);

// Every unit name of the clause whose keyword ("uses", or a package's "contains") is at
// position, up to the ";" that ends it, as LocateUnitInUses reads them: the names of every
// branch of the conditional compilation, and those behind a word that ends the list for
// LocateUsesListEnd. A word the scanner reads as a keyword (Name) is no unit name here.
std::vector<TUsesListUnit> LocateClauseUnits(TDialect dialect, const std::string& text, std::int32_t position);

// The answers of IsInInterfacePart, LocateUnitUsesClauses, LocateUnitInUses and
// ConditionalBlockAt/ConditionalBranchAt for one text, from a single pass over it: each
// question takes the pass only as far as its answer needs, and the pass notes the
// "interface", "implementation" and "uses" keywords and the compiler directives it steps
// over, so that no byte is scanned twice (but for the short walks of the uses lists). The
// text must stay unchanged while the outline is in use.
class TUsesOutline {
public:
  TUsesOutline(TDialect dialect, const std::string& text);
  TUsesOutline(const TUsesOutline&) = delete;
  TUsesOutline& operator=(const TUsesOutline&) = delete;

  bool IsInInterfacePart(std::int32_t position);
  void LocateUnitUsesClauses(std::int32_t& interfaceEnd, std::int32_t& interfaceUses, std::int32_t& implementationEnd,
                             std::int32_t& implementationUses);
  std::int32_t LocateUnitInUses(const std::string& unitName, std::int32_t& clauseIndex);
  std::int32_t ConditionalBlockAt(std::int32_t position);
  std::int32_t ConditionalBranchAt(std::int32_t position);

private:
  // One more keyword of the pass; false at the end of the text.
  bool Advance();
  // The start of the first "uses" at or after position, or -1.
  std::int32_t UsesFrom(std::int32_t position);
  void NoteDirectivesBefore(std::int32_t position);
  std::optional<TOpenConditionalBlocks::TBlock> InnermostBlockAt(std::int32_t position);

  TDialect FDialect;
  const std::string& FText;
  TPasParser FParser;
  bool FEnded = false;
  std::int32_t FLastKeyword = -1; // where the pass stands: the start of its last keyword
  std::int32_t FInterfaceEnd = -1, FFirstImplementation = -1, FImplementationEnd = -1;
  std::vector<std::int32_t> FUses; // every "uses" the pass went by, in order
  std::vector<TDirectiveRange> FDirectives;
  std::vector<TConditionalRole> FRoles; // of the first directives, as far as a block was asked for
  std::int32_t FNotedTo = 0; // every directive that starts before it is in FDirectives
};

} // namespace pascal
