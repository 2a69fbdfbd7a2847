/*
 * Shortens a path to a pixel width by cutting folders out of its front, measuring each candidate
 * text in the given font.
 */
#include "vcl/FileCtrl.h"

#include "rtl/QtStrings.h"

#include <QFont>
#include <QFontMetrics>

#include <vector>

namespace vcl {

std::string MinimizeName(const std::string& fileName, const TFont& font, int maxWidth) {
  const QFontMetrics metrics(ToQFont(font));
  const auto fits = [&](const std::string& text) { return metrics.horizontalAdvance(rtl::ToQString(text)) <= maxWidth; };
  if (fits(fileName)) return fileName;

  const std::size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) return fileName;
  const std::string name = fileName.substr(slash + 1);
  const std::string root = fileName.front() == '/' ? "/" : "";
  std::vector<std::string> folders;
  for (std::size_t start = root.size(); start < slash;) {
    const std::size_t end = std::min(fileName.find('/', start), slash);
    if (end > start) folders.push_back(fileName.substr(start, end - start));
    start = end + 1;
  }
  // Drops one more folder from the left each round, so the first fit keeps the most folders:
  // "/a/b/c.txt" is tried as "/.../b/c.txt", then "/.../c.txt".
  for (std::size_t dropped = 1; dropped <= folders.size(); ++dropped) {
    std::string candidate = root + ".../";
    for (std::size_t i = dropped; i < folders.size(); ++i) candidate += folders[i] + '/';
    candidate += name;
    if (fits(candidate)) return candidate;
  }
  if (!root.empty() && fits(".../" + name)) return ".../" + name;
  // The file name stays whole, even when it is wider than maxWidth.
  return name;
}

} // namespace vcl
