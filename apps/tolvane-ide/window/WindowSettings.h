#pragma once

#include <QByteArray>

#include <string>
#include <vector>

// What the window keeps for its user between runs, in the registry under kKey: the files
// closed last, newest first (the File menu's Reopen), as ClosedFile1, ClosedFile2, ...,
// and the window's geometry and the places of its docks, as Qt saves them (base64 strings
// Geometry and State). Reading never fails: a store that cannot be read gives nothing.
// Storing raises rtl::ERegistryException when the hive cannot be written.
namespace window_settings {

inline constexpr const char* kKey = "\\Software\\Tolvane\\IDE\\Window";
inline constexpr std::size_t kMaxClosedFiles = 10;

std::vector<std::string> ReadClosedFiles();
void StoreClosedFiles(const std::vector<std::string>& files);
// The list with the file at its front, once, and no more than kMaxClosedFiles long.
std::vector<std::string> WithClosedFile(std::vector<std::string> files, const std::string& fileName);
// The list without the file.
std::vector<std::string> WithoutFile(std::vector<std::string> files, const std::string& fileName);

struct Geometry {
  QByteArray Window;
  QByteArray Docks;
};
Geometry ReadGeometry();
void StoreGeometry(const Geometry& geometry);

} // namespace window_settings
