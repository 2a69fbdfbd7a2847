#pragma once

#include "pascal/PascalDialect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pascal {

// Why a unit's name that qualifies an identifier in code is left as it is.
enum class TReferenceDoubt : std::uint8_t {
  None,          // the unit is meant: the name can be corrected
  OtherUnit,     // the start of another unit's dotted name that a uses clause lists (Alpha.Beta.X)
  NameOfItsOwn,  // the file also uses the name on its own: a variable, parameter, field, type...
  WithStatement, // inside a with statement, where a member of that name would be meant
  SpacedName,    // a dotted name written with blanks or comments between its parts
};

// A place where code qualifies an identifier with a unit's name: Unit1.Foo, Unit1.TFoo.Create.
struct TCodeReference {
  std::int32_t Position; // the start of the name's first identifier (behind an escaping "&")
  std::int32_t Length;   // to the end of its last identifier: the name's length unless SpacedName
  TReferenceDoubt Doubt;
  std::string Reason; // why the name is not corrected, for a message; empty when it is
  bool Corrected() const { return Doubt == TReferenceDoubt::None; }
};

// Whose text is searched: the unit's own can refer to the unit whatever its heading says (a
// rename may have given the heading the new name already); another module's only when one
// of its uses clauses names the unit.
enum class TTextOf : std::uint8_t { AnotherModule, TheUnit };

// Every place in the code of the text where the unit's name, in any letter case, qualifies
// an identifier, in order of position. Code can refer only to the units it uses and to its
// own: there is none unless whose is TheUnit, the unit heading names the unit, or a uses
// clause does (in any branch of the conditional compilation, read as LocateUnitInUses reads
// it). Comments, strings and compiler directives hold no code; every branch of a
// conditional block does. The name in the uses clauses, a package's requires and contains
// clauses and the heading (unit, program, library, package) is no code: LocateUnitInUses
// and LocateUnitInContains find it there. Nor is a member named like the unit (Obj.Unit1.X).
// A dotted unitName is a name only in a dialect with dotted names; elsewhere it finds none.
std::vector<TCodeReference> LocateUnitReferencesInCode(TDialect dialect, const std::string& text,
                                                       const std::string& unitName,
                                                       TTextOf whose = TTextOf::AnotherModule);

} // namespace pascal
