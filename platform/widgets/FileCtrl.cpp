#include "widgets/FileCtrl.h"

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
  const auto dropping = [&](std::size_t dropped) {
    std::string candidate = root + ".../";
    for (std::size_t i = dropped; i < folders.size(); ++i) candidate += folders[i] + '/';
    return candidate + name;
  };
  // Each folder that gives way makes the text shorter, so the fewest that must go are found
  // by halving: a path of 2,000 folders is measured a dozen times, not 2,000 times (a third
  // of a second, at each move in the list).
  if (!folders.empty() && fits(dropping(folders.size()))) {
    std::size_t low = 1, high = folders.size(); // dropping(high) fits
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (fits(dropping(middle))) high = middle;
      else low = middle + 1;
    }
    return dropping(high);
  }
  if (!root.empty() && fits(".../" + name)) return ".../" + name;
  return name;
}

} // namespace vcl
