#pragma once

#include "rtl/Object.h"

#include <string>
#include <vector>

namespace rtl {

// What a sorted list does with a string that it already holds (compared without ASCII case).
enum class TDuplicates { dupIgnore, dupAccept, dupError };

// A list of strings. Comparisons ignore ASCII letter case and nothing else (CompareText), so
// "Unit1.pas" and "UNIT1.PAS" are the same entry, and two names whose other bytes differ
// never are. While Sorted is set, the list keeps itself in that order and Duplicates
// applies; an unsorted list accepts anything.
class TStringList : public TObject {
public:
  TStringList();
  ~TStringList() override;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Index out of range raises rtl::Exception.
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  // Not allowed on a sorted list.
  void SetStrings(int index, const std::string& s);

  // The index the string went to; for an ignored duplicate, the index of the one held.
  int Add(const std::string& s);
  // index == Count appends. Not allowed on a sorted list.
  void Insert(int index, const std::string& s);
  void Delete(int index);
  void Clear();

  // The first index that holds s, -1 when none.
  int IndexOf(const std::string& s) const;
  // Whether s is held; index is where it is, or where it would be inserted (a sorted list)
  // or Count (an unsorted one, which is searched from the start).
  bool Find(const std::string& s, int& index) const;

  bool Sorted() const { return FSorted; }
  // Setting it sorts the list; duplicates already held stay.
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates value) { FDuplicates = value; }

  // Each line followed by CR LF. Reading back splits at CR LF, LF or a lone CR.
  std::string Text() const;
  void SetText(const std::string& text);

  // The list as one line of comma-separated entries, quoted where needed; reading the
  // text back gives the same list.
  std::string CommaText() const;
  void SetCommaText(const std::string& text);

private:
  void CheckIndex(int index, int limit) const;
  void CheckUnsorted() const;

  std::vector<std::string> FItems;
  bool FSorted = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
};

} // namespace rtl
