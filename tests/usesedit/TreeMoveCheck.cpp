// Moves every entry of every implementation uses clause in a tree of Pascal sources (the
// Free Pascal sources by default) and checks each result: the text keeps every token but
// the entry's name and one comma (for an only entry, its keyword and semicolon too), plus
// the name in the interface clause. Where the unit has an interface clause the move runs
// as the Add Unit command does it, through the host's buffer; elsewhere the editor would
// refuse the unit as used already, so the removal alone is checked. Prints the figures;
// the exit status is 1 when any move failed, 77 (skipped) when there is no tree.

#include "MoveCheck.h"
#include "ScriptedUser.h"
#include "TempConfigHome.h"

#include "host/EditBuffer.h"
#include "host/Ide.h"
#include "host/TextDocument.h"
#include "pascal/uPasParser.h"
#include "pascal/uUsesParser.h"
#include "rtl/Exceptions.h"
#include "rtl/TextCase.h"
#include "pascal/UsesEntryRemoval.h"
#include "usesedit/uAddUnitHelper.h"
#include "vcl/Dialogs.h"

#include <filesystem>
#include <iostream>

namespace vantor {

using namespace pascal;

namespace {

struct Figures {
  long files = 0, moves = 0, moved = 0, removedOnly = 0, notAdded = 0, refused = 0, alreadyUsed = 0, failed = 0;
};

std::string Apply(const std::string& text, const std::vector<pascal::TTextRange>& spans) {
  std::string left;
  std::int32_t from = 0;
  for (const pascal::TTextRange& span : spans) {
    left.append(text, static_cast<std::size_t>(from), static_cast<std::size_t>(span.start - from));
    from = span.end;
  }
  return left + text.substr(static_cast<std::size_t>(from));
}

void Fail(Figures& figures, const std::string& file, const std::string& name, const std::string& why) {
  if (++figures.failed <= 20) std::cout << "FAILED " << file << ": " << name << ": " << why << '\n';
}

void CheckFile(const std::string& file, Figures& figures) {
  host::Ide ide(kDialect);
  try {
    ide.OpenFile(file);
  } catch (const rtl::Exception&) {
    return;
  }
  host::TextDocument& document = ide.Buffer(file).Document();
  const std::string text = document.Text();
  std::int32_t interfaceEnd, interfaceUses, implementationEnd, implementationUses;
  LocateUnitUsesClauses(text, interfaceEnd, interfaceUses, implementationEnd, implementationUses);
  if (implementationUses < 0) return;
  ++figures.files;
  for (const TUsesListUnit& unit : LocateUsesListUnits(kDialect, text, implementationUses, false)) {
    const std::int32_t entry = unit.position;
    ++figures.moves;
    const std::string& name = unit.name;
    if (interfaceUses < 0) {
      const auto spans = UsesEntryRemoval(kDialect, text, entry, false);
      if (!spans) {
        ++figures.refused;
        continue;
      }
      const std::string why = MoveMismatch(text, Apply(text, *spans), entry, name, false);
      if (why.empty()) ++figures.removedOnly;
      else Fail(figures, file, name, why);
      continue;
    }
    if (TAddUnitHelper().AddUnit(name, upInterface).outcome == TAddOutcome::AlreadyUsed) {
      ++figures.alreadyUsed; // a duplicate entry, or one also named in the interface list
      continue;
    }
    const std::size_t steps = document.UndoCount();
    if (steps == 0) {
      ++figures.refused;
    } else {
      // A unit named twice in the list (once in a conditional block) moves from where it is
      // named first.
      std::int32_t clause = 0;
      const std::int32_t first = LocateUnitInUses(kDialect, text, name, clause);
      const std::string why = MoveMismatch(text, document.Text(), first, name, steps == 2);
      if (!why.empty()) Fail(figures, file, name, why);
      else if (steps == 2) ++figures.moved;
      else ++figures.notAdded; // the interface list could not take it (M1 after the removal)
    }
    while (document.Undo()) {
    }
    if (document.Text() != text) Fail(figures, file, name, "undo did not give back the text");
  }
}

bool IsUnitSource(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  return rtl::SameText(ext, ".pp") || rtl::SameText(ext, ".pas");
}

} // namespace
} // namespace vantor

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : "/usr/share/fpcsrc";
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) {
    std::cout << "skipped: no source tree at " << root << " (Debian's fpc-source package puts one there)\n";
    return 77;
  }
  // The hosts read a hive of the check's own, not the user's environment options.
  const TempConfigHome home;
  // Confirms every move and declines the clipboard.
  ScriptedUser user;
  user.OnBox = [](const vcl::TMessageBoxRequest& request) {
    return (request.Flags & vcl::MB_TYPEMASK) == vcl::MB_YESNOCANCEL ? vcl::IDYES : vcl::IDNO;
  };
  vantor::Figures figures;
  std::vector<std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root, error))
    if (item.is_regular_file(error) && vantor::IsUnitSource(item.path())) files.push_back(item.path().string());
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) vantor::CheckFile(file, figures);
  std::cout << "build " << vantor::kVantorBuild << ": " << figures.files << " units with an implementation uses clause, "
            << figures.moves << " entries: " << figures.moved << " moved to the interface, " << figures.removedOnly
            << " removed only (no interface clause to take them), " << figures.notAdded
            << " removed but not added (the interface list cannot take them), " << figures.refused
            << " refused (the move would break or change a branch of the conditional compilation), " << figures.alreadyUsed
            << " refused as used already, " << figures.failed << " failed\n";
  return figures.failed == 0 ? 0 : 1;
}
