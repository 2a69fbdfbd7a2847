// The outline of every unit source of the Free Pascal sources, as an edit buffer holds it
// (CR LF line breaks), against the searches: where the tree is installed (Debian's
// fpc-source), else skipped.
#include "pascal/PascalDialect.h"
#include "pascal/uUsesParser.h"

#include "UsesOutlineCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pascal {
namespace {

std::string CrLfText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(file)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16);
  for (std::size_t from = 0; from < bytes.size();) {
    const std::size_t lf = std::min(bytes.find('\n', from), bytes.size());
    text.append(bytes, from, lf - from);
    if (lf == bytes.size())
      break;
    if (lf == 0 || bytes[lf - 1] != '\r')
      text += '\r';
    text += '\n';
    from = lf + 1;
  }
  return text;
}

// Where the add-units core asks: the clauses' keywords and the ends of their lists.
std::vector<std::int32_t> PlacesAsked(TDialect dialect, const std::string& text) {
  std::int32_t clauses[4];
  LocateUnitUsesClauses(text, clauses[0], clauses[1], clauses[2], clauses[3]);
  std::vector<std::int32_t> places = {0};
  for (std::int32_t place : clauses) {
    if (place < 0)
      continue;
    places.push_back(place);
    if (LocateUsesListEnd(dialect, place, text, false))
      places.push_back(place);
  }
  return places;
}

TEST(UsesOutlineTree, EveryUnitOfTheFreePascalSourcesAnswersAsTheSearches) {
  const std::filesystem::path tree = "/usr/share/fpcsrc";
  if (!std::filesystem::is_directory(tree))
    GTEST_SKIP() << "no " << tree;
  int files = 0, failing = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".pp" && extension != ".pas"))
      continue;
    ++files;
    const std::string text = CrLfText(entry.path());
    SCOPED_TRACE(entry.path().string());
    const bool failedBefore = HasFailure();
    CheckUsesOutline(kDottedNames, text, {"SysUtils", "Classes", "Windows", "BaseUnix", "System.SysUtils"},
                     PlacesAsked(kDottedNames, text));
    if (HasFailure() && !failedBefore && ++failing == 5)
      break;
  }
  EXPECT_GT(files, 1000);
}

} // namespace
} // namespace pascal
