#include "rtl/StringList.h"

#include "rtl/Exceptions.h"
#include "rtl/TextCase.h"

#include <algorithm>

namespace rtl {
namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool NeedsQuotes(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return IsBlankOrControl(c) || c == ',' || c == '"'; });
}

std::string Quoted(const std::string& s) {
  std::string result = "\"";
  for (char c : s) {
    if (c == '"') result += '"';
    result += c;
  }
  result += '"';
  return result;
}

// The one comparison of the list: sorting, Find, IndexOf and duplicates all use it, and it
// is the one that the file masks and the other case functions use.
bool Less(const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }

} // namespace

TStringList::TStringList() = default;
TStringList::~TStringList() = default;

void TStringList::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

void TStringList::CheckUnsorted() const {
  if (FSorted) throw Exception("Operation not allowed on sorted list");
}

const std::string& TStringList::Strings(int index) const {
  CheckIndex(index, Count());
  return FItems[static_cast<std::size_t>(index)];
}

void TStringList::SetStrings(int index, const std::string& s) {
  CheckUnsorted();
  CheckIndex(index, Count());
  FItems[static_cast<std::size_t>(index)] = s;
}

int TStringList::Add(const std::string& s) {
  if (!FSorted) {
    FItems.push_back(s);
    return Count() - 1;
  }
  int index = 0;
  if (Find(s, index)) {
    if (FDuplicates == TDuplicates::dupIgnore) return index;
    if (FDuplicates == TDuplicates::dupError) throw Exception("String list does not allow duplicates");
  }
  FItems.insert(FItems.begin() + index, s);
  return index;
}

void TStringList::Insert(int index, const std::string& s) {
  CheckUnsorted();
  CheckIndex(index, Count() + 1);
  FItems.insert(FItems.begin() + index, s);
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count());
  FItems.erase(FItems.begin() + index);
}

void TStringList::Clear() { FItems.clear(); }

int TStringList::IndexOf(const std::string& s) const {
  int index = 0;
  return Find(s, index) ? index : -1;
}

bool TStringList::Find(const std::string& s, int& index) const {
  if (!FSorted) {
    const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const std::string& item) { return SameText(item, s); });
    index = static_cast<int>(it - FItems.begin());
    return it != FItems.end();
  }
  // The first of equal strings, so that IndexOf agrees with an unsorted search.
  const auto it = std::lower_bound(FItems.begin(), FItems.end(), s, Less);
  index = static_cast<int>(it - FItems.begin());
  return it != FItems.end() && CompareText(*it, s) == 0;
}

void TStringList::SetSorted(bool value) {
  if (value && !FSorted) std::stable_sort(FItems.begin(), FItems.end(), Less);
  FSorted = value;
}

std::string TStringList::Text() const {
  std::string result;
  for (const std::string& item : FItems) {
    result += item;
    result += "\r\n";
  }
  return result;
}

void TStringList::SetText(const std::string& text) {
  Clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    Add(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

std::string TStringList::CommaText() const {
  // A lone empty entry would otherwise be written as the empty text, which reads back as
  // an empty list.
  if (FItems.size() == 1 && FItems[0].empty()) return "\"\"";
  std::string result;
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    if (i > 0) result += ',';
    result += NeedsQuotes(FItems[i]) ? Quoted(FItems[i]) : FItems[i];
  }
  return result;
}

void TStringList::SetCommaText(const std::string& text) {
  Clear();
  const std::size_t n = text.size();
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < n && IsBlankOrControl(text[i])) ++i;
  };
  skipBlanks();
  if (i == n) return;
  for (;;) {
    std::string entry;
    if (text[i] == '"') {
      // Runs to the matching quote; an unterminated entry runs to the end of the text.
      for (++i; i < n; ++i) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            ++i;
          } else {
            ++i;
            break;
          }
        }
        entry += text[i];
      }
    } else {
      const std::size_t start = i;
      while (i < n && !IsBlankOrControl(text[i]) && text[i] != ',') ++i;
      entry = text.substr(start, i - start);
    }
    Add(entry);
    skipBlanks();
    if (i == n) return;
    if (text[i] == ',') {
      ++i;
      skipBlanks();
      // A comma at the end still ends an entry: the empty one after it.
      if (i == n) {
        Add(std::string());
        return;
      }
    }
  }
}

} // namespace rtl
