/*
 * Scans a text for line breaks and tabs, and rebuilds it escaped, byte by byte, only when one is
 * found.
 */
#include "ListingFields.h"

namespace tolvane {

std::string LineField(const std::string& text) {
  // A backslash alone changes nothing: a\b returns as it is, but with a tab after it becomes
  // a\\b\t.
  if (text.find_first_of("\r\n\t") == std::string::npos) return text;
  std::string field;
  for (const char c : text) {
    switch (c) {
    case '\n': field += "\\n"; break;
    case '\r': field += "\\r"; break;
    case '\t': field += "\\t"; break;
    case '\\': field += "\\\\"; break;
    default: field += c;
    }
  }
  return field;
}

} // namespace tolvane
