#pragma once

// The rules in which the Pascal of one compiler differs from another's, as far as the
// scanner's readers tell them apart. A reader whose answer depends on them takes the
// dialect as its first argument; the tokenizer reads every dialect alike.
namespace pascal {

struct TDialect {
  bool dottedUnitNames; // Alpha.Beta is one unit name, and a dot continues a uses list

  // What a unit name is, for a message that refuses one.
  constexpr const char* UnitNameRule() const {
    return dottedUnitNames ? "a unit name is an identifier, or identifiers joined by dots"
                           : "a unit name is an identifier";
  }
};

// Unit names may be identifiers joined by dots (System.SysUtils).
inline constexpr TDialect kDottedNames{true};
// A unit name is one identifier, and a dot ends a uses list.
inline constexpr TDialect kPlainNames{false};

} // namespace pascal
