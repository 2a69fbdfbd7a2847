#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace declarations {

enum class TDeclarationKind : std::uint8_t { Type, Constant, Variable, ResourceString, Routine };

// The name of a kind as the command line and the index's users show it ("type", "routine").
const char* DeclarationKindName(TDeclarationKind kind);

struct TDeclaration {
  std::string Name; // as spelled at its declaration
  TDeclarationKind Kind;
  std::int32_t Line;        // 1-based
  std::uint32_t Source = 0; // 0: the unit's file; n: its include file Sources[n - 1]
  friend bool operator==(const TDeclaration&, const TDeclaration&) = default;
};

// What a unit's interface part declares at its top level, in the order of the text.
struct TUnitDeclarations {
  std::string Unit; // the name its heading gives (dotted where it is), empty for no unit heading
  std::vector<TDeclaration> Declarations;
  std::vector<std::string> Sources; // the include files read into its interface, full paths
};

// Where a unit's include directives ({$I name}, {$INCLUDE name}) find their files: beside
// the file that names them, else the first file of that name (ASCII case ignored) added.
class TIncludeFiles {
public:
  void Add(const std::string& path);
  // The full path of the file, empty for none; a name without an extension is looked for
  // as given, then with ".inc".
  std::string Resolve(const std::string& includingFile, const std::string& name) const;

private:
  std::unordered_map<std::string, std::string> FByName; // lower case
};

// Reads a unit source with the Pascal scanner: its heading's name, then each type, constant,
// variable, resource string and routine its interface part declares, up to implementation.
// Members of records, classes and interfaces, parameters and enumeration values are not
// declarations of the unit. Every branch of conditional compilation is read, as the scanner
// reads past directives. Takes any bytes: text that is not Pascal yields what it can.
TUnitDeclarations ReadUnitDeclarations(const std::string& text);

// The same for the unit file at path, whose interface part's include directives are read
// from the files that includes resolves (none without it), every branch's, each nested one
// at most kMaxIncludeDepth deep. An include file that cannot be found or read is passed
// over. Throws rtl::EFileReadError when the unit file cannot be read.
TUnitDeclarations ReadUnitFile(const std::string& path, const TIncludeFiles* includes);
inline constexpr int kMaxIncludeDepth = 16;

} // namespace declarations
