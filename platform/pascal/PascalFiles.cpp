/*
 * Tells file kinds by name alone: each test cuts the extension off and compares it, ignoring ASCII
 * case, with that kind's list; no file is opened.
 */
#include "pascal/PascalFiles.h"

#include "pascal/PascalNames.h"

#include <algorithm>

namespace pascal {
namespace {

template <std::size_t N> bool HasOneOf(std::string_view fileName, const std::array<std::string_view, N> &extensions) {
  const std::string_view extension = FileExtensionOf(fileName);
  return !extension.empty() && std::any_of(extensions.begin(), extensions.end(),
                                           [&](std::string_view wanted) { return SameName(extension, wanted); });
}

} // namespace

std::string_view FileExtensionOf(std::string_view fileName) {
  // The directory part goes first, so that a dot in it cannot count: src/v1.2/Main has no
  // extension, while src/Main.inc.pas gives .pas. The result is a view into fileName's characters.
  const std::size_t nameStart = fileName.find_last_of('/');
  const std::string_view name = nameStart == std::string_view::npos ? fileName : fileName.substr(nameStart + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool IsUnitSourceFile(std::string_view fileName) { return HasOneOf(fileName, kUnitSourceExtensions); }
bool IsCompiledUnitFile(std::string_view fileName) { return HasOneOf(fileName, kCompiledUnitExtensions); }
bool IsFormFile(std::string_view fileName) { return HasOneOf(fileName, kFormFileExtensions); }
bool IsProgramFile(std::string_view fileName) { return HasOneOf(fileName, kProgramExtensions); }

} // namespace pascal
