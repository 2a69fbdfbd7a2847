#pragma once

#include "pascal/PascalDialect.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What Pascal text says beyond its tokens: reserved words, unit names, and the compiler
// directives that decide which text is compiled.
namespace pascal {

// A word that no identifier may be spelled as (begin, unit, uses...), without regard to
// case. Directives such as index, name or read are not reserved.
bool IsReservedWord(std::string_view word);

// Whether two names are one for Pascal: letters compare without regard to case.
bool SameName(std::string_view a, std::string_view b);

// An identifier that is not a reserved word; in a dialect with dotted unit names also
// identifiers joined by dots (System.SysUtils).
bool IsUnitName(TDialect dialect, std::string_view name);

enum class TConditionalRole { None, Opens, Continues, Closes };

// The role of a comment token's text in conditional compilation: {$IFDEF X} and its kin
// open a block, {$ELSE} and {$ELSEIF} continue it, {$ENDIF} and {$IFEND} close it. Also
// for (*$...*) comments; any other comment or directive has none.
TConditionalRole ConditionalRole(std::string_view comment);

// The conditional blocks open at a place, as a pass over the directives before it, in the
// text's order, leaves them: the innermost last.
class TOpenConditionalBlocks {
public:
  // The innermost block's opening directive and the start of the branch the place is in.
  struct TBlock {
    std::int32_t opening;
    std::int32_t branch;
  };
  // A directive of that role that starts at position.
  void Take(TConditionalRole role, std::int32_t position);
  bool Empty() const { return FOpen.empty(); }
  const TBlock& Innermost() const { return FOpen.back(); }

private:
  std::vector<TBlock> FOpen;
};

// The file that an include directive names, as written: {$I Name.inc}, {$INCLUDE 'A b.inc'},
// (*$I Name*). Empty for any other comment, also for the I/O checking switch ({$I+}, {$I-})
// and for Free Pascal's {$I %DATE%}, which inserts a text of the compiler's.
std::string IncludedFileName(std::string_view comment);
// The files that the include directives of the text name, in the order of the text.
std::vector<std::string> IncludedFileNames(const std::string& text);

// The start of the directive that opens the innermost conditional block around position,
// or -1 when the position is compiled whatever the conditions.
std::int32_t ConditionalBlockAt(const std::string& text, std::int32_t position);
// The start of the directive that begins the branch of that block the position is in: its
// {$ELSE} or {$ELSEIF}, or the opening directive itself; -1 outside any block.
std::int32_t ConditionalBranchAt(const std::string& text, std::int32_t position);

class TPasToken;

// Whether the token is a word that can name something: an identifier, or a word the scanner
// reads as a keyword of its own that Pascal does not reserve (index, name, read, Int64).
bool IsNameToken(const TPasToken& token);

// Whether the scanner reads the word as an identifier; words such as index, name, read or
// Int64 it reads as keywords of their own, which a uses list cannot hold.
bool ScansAsIdentifier(std::string_view word);

// Why name cannot go into a uses list, empty when it can: it is no identifier (in a dialect
// with dotted unit names, no identifiers joined by dots), a reserved word, or a word the
// scanner reads as a keyword of its own (index, name, read).
std::string WhyNotAUnitName(TDialect dialect, const std::string& name);

} // namespace pascal
