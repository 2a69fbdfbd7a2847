#include "UsesListUnits.h"

#include "scanner/uPasParser.h"

namespace vantor::inline VANTOR_BUILD_NS {

std::vector<UsesListUnit> UsesListUnits(const std::string& text, std::int32_t usesStart, bool acceptInClauses) {
  std::vector<UsesListUnit> units;
  TPasParser parser;
  parser.SetText(text);
  parser.ScanAt(usesStart);
  // An identifier right after "Name." continues that name; the older IDE knows no dotted
  // names, and for it a full stop ends the list.
  bool afterDot = false, afterName = false;
  for (;;) {
    parser.ScanNext();
    const TPasToken& token = parser.Token();
    if (parser.IsFiller()) continue;
    if (token.Kind() == tkIdentifier) {
      if (afterDot) units.back().name += "." + token.TokenText();
      else units.push_back({token.TokenText(), token.Position()});
      afterDot = false;
      afterName = true;
    } else if (token.Kind() == tkDot && kVantorBuild == 90) {
      afterDot = afterName;
      afterName = false;
    } else if (token.Kind() == tkComma || (acceptInClauses && (token.Kind() == tkIn || token.Kind() == tkStringLiteral))) {
      afterDot = afterName = false;
    } else {
      return units;
    }
  }
}

} // namespace vantor::inline VANTOR_BUILD_NS
