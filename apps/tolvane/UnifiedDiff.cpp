#include "UnifiedDiff.h"

#include <algorithm>
#include <string_view>
#include <vector>

// Design note. The lines are compared with Myers' greedy algorithm, which costs
// O((N + M) * D) for D differing lines: an edit of a uses clause changes a few lines of a
// file that may hold a megabyte, so the cost stays that of reading the lines once.
namespace tolvane {
namespace {

using Lines = std::vector<std::string_view>;

Lines SplitLines(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
    lines.emplace_back(text.data() + start, end - start);
    start = end;
  }
  return lines;
}

enum class Op { Keep, Remove, Add };

struct Edit {
  Op op;
  std::size_t a, b; // line indices in before and after
};

// The shortest edit script from a to b.
std::vector<Edit> Diff(const Lines& a, const Lines& b) {
  const auto n = static_cast<long>(a.size()), m = static_cast<long>(b.size());
  const long max = n + m;
  std::vector<long> v(2 * max + 2, 0);
  // trace[d] holds v[-d..d] as it was before step d: memory grows with D squared only.
  std::vector<std::vector<long>> trace;
  long d = 0;
  for (; d <= max; ++d) {
    trace.emplace_back(v.begin() + (max - d), v.begin() + (max + d + 1));
    bool done = false;
    for (long k = -d; k <= d; k += 2) {
      long x = (k == -d || (k != d && v[k - 1 + max] < v[k + 1 + max])) ? v[k + 1 + max] : v[k - 1 + max] + 1;
      long y = x - k;
      while (x < n && y < m && a[x] == b[y]) ++x, ++y;
      v[k + max] = x;
      if (x >= n && y >= m) {
        done = true;
        break;
      }
    }
    if (done) break;
  }
  std::vector<Edit> edits;
  long x = n, y = m;
  for (; d >= 0; --d) {
    const std::vector<long>& vd = trace[d];
    auto at = [&vd, d](long k) { return vd[k + d]; };
    const long k = x - y;
    const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
    const long prevK = down ? k + 1 : k - 1;
    const long prevX = d == 0 ? 0 : at(prevK);
    const long prevY = prevX - prevK;
    while (x > prevX && y > prevY) edits.push_back({Op::Keep, static_cast<std::size_t>(--x), static_cast<std::size_t>(--y)});
    if (d == 0) break;
    if (down) edits.push_back({Op::Add, static_cast<std::size_t>(x), static_cast<std::size_t>(--y)});
    else edits.push_back({Op::Remove, static_cast<std::size_t>(--x), static_cast<std::size_t>(y)});
  }
  std::reverse(edits.begin(), edits.end());
  return edits;
}

void AppendLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out.append(line.data(), line.size());
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

} // namespace

std::string UnifiedDiff(const std::string& before, const std::string& after, const std::string& fileName) {
  if (before == after) return {};
  const Lines a = SplitLines(before), b = SplitLines(after);
  const std::vector<Edit> edits = Diff(a, b);
  constexpr std::size_t kContext = 3;

  std::string out = "--- a/" + fileName + "\n+++ b/" + fileName + "\n";
  std::size_t i = 0;
  while (i < edits.size()) {
    if (edits[i].op == Op::Keep) {
      ++i;
      continue;
    }
    // A hunk: the changes from here on, merged while fewer than twice the context lines
    // of kept text lie between them.
    std::size_t first = i >= kContext ? i - kContext : 0;
    std::size_t last = i;
    for (std::size_t j = i; j < edits.size(); ++j) {
      if (edits[j].op != Op::Keep) last = j;
      else if (j - last > 2 * kContext) break;
    }
    const std::size_t end = std::min(edits.size(), last + kContext + 1);
    std::size_t aCount = 0, bCount = 0;
    for (std::size_t j = first; j < end; ++j) {
      if (edits[j].op != Op::Add) ++aCount;
      if (edits[j].op != Op::Remove) ++bCount;
    }
    const std::size_t aStart = edits[first].a + (aCount ? 1 : 0), bStart = edits[first].b + (bCount ? 1 : 0);
    out += "@@ -" + std::to_string(aStart) + "," + std::to_string(aCount) + " +" + std::to_string(bStart) + "," +
           std::to_string(bCount) + " @@\n";
    for (std::size_t j = first; j < end; ++j) {
      const Edit& e = edits[j];
      if (e.op == Op::Keep) AppendLine(out, ' ', a[e.a]);
      else if (e.op == Op::Remove) AppendLine(out, '-', a[e.a]);
      else AppendLine(out, '+', b[e.b]);
    }
    i = end;
  }
  return out;
}

} // namespace tolvane
