/*
 * Turns the rows of Commands.def into a constant table of commands and derives the menu order and
 * the component names from it. The table is indexed by TCommand, and the order is the table
 * inverted by menu position. Both rest on checks made while compiling, so a misplaced row stops
 * the build.
 */
#include "shell/uCommands.h"

#include "ide/OTAQuery.h"
#include "ide/uIDEHelpers.h"
#include "pascal/PascalFiles.h"
#include "projectsearch/uProjectFinder.h"
#include "rename/uRenameUnitHelper.h"
#include "shell/uConfigureCommand.h"
#include "unitsearch/uUnitAdder.h"
#include "unitsearch/uUnitFinder.h"

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

using namespace ota;

constexpr bool (*kAlwaysEnabled)() = nullptr;
constexpr TCommandImage kNoImage{};
constexpr TCommandKey kNoKey{};

constexpr TCommandImage Image(const char* resource, const char* ident) { return {resource, ident}; }
constexpr TCommandKey Key(std::uint16_t key, vcl::TShiftState shift) { return {key, shift}; }

// Add Unit edits the uses clauses of the file in the editor in front.
bool EditorHoldsPascalSource() {
  const IntfPtr<IOTAEditor> editor = GetCurrentEditor();
  // With no editor in front the pointer is null and the command counts as disabled.
  return editor && (pascal::IsUnitSourceFile(editor->GetFileName()) || pascal::IsProgramFile(editor->GetFileName()));
}

// Rename Unit renames the current module, which must be a unit.
bool CurrentModuleIsUnit() {
  const IntfPtr<IOTAModule> module = IDEService<IOTAModuleServices>()->CurrentModule();
  return module && pascal::IsUnitSourceFile(module->GetFileName());
}

// The header makes the enumerators and kCommandCount from the same lines, so a command added to
// Commands.def appears in all three.
constexpr std::array<TCommandRow, kCommandCount> kCommandTable = {{
#define COMMAND(Id, Caption, Execute, Enabled, Image, Key, MenuPosition) \
  {TCommand::Id, Caption, &Execute, Enabled, Image, Key, MenuPosition},
#include "shell/Commands.def"
#undef COMMAND
}};

// CommandRow uses the id as an index without searching, which is right only while row i holds the
// id of value i.
constexpr bool RowsInTheOrderOfTheirIds() {
  for (std::size_t i = 0; i < kCommandCount; ++i)
    if (static_cast<std::size_t>(kCommandTable[i].id) != i) return false;
  return true;
}
static_assert(RowsInTheOrderOfTheirIds());

// Each place of the sub-menu holds one command.
constexpr bool MenuPositionsAreThePlaces() {
  std::array<bool, kCommandCount> taken{};
  for (const TCommandRow& row : kCommandTable) {
    // The range is tested first, since the position is then used as an index. As there are as many
    // rows as places, no repeat also means no gap.
    if (row.menuPosition >= kCommandCount || taken[row.menuPosition]) return false;
    taken[row.menuPosition] = true;
  }
  return true;
}
static_assert(MenuPositionsAreThePlaces(), "the menu positions are 0 to kCommandCount - 1, each once");

constexpr std::array<TCommand, kCommandCount> MenuOrderOfTable() {
  std::array<TCommand, kCommandCount> order{};
  // A row with menuPosition 2 puts its id into order[2]; the assertion above guarantees that each
  // slot is filled once.
  for (const TCommandRow& row : kCommandTable) order[row.menuPosition] = row.id;
  return order;
}
constexpr std::array<TCommand, kCommandCount> kMenuOrder = MenuOrderOfTable();

} // namespace

const std::array<TCommandRow, kCommandCount>& CommandTable() { return kCommandTable; }

const std::array<TCommand, kCommandCount>& MenuOrder() { return kMenuOrder; }

const TCommandRow& CommandRow(TCommand command) { return kCommandTable[static_cast<std::size_t>(command)]; }

// Drops the accelerator mark, blanks and full stops, so "&Find Unit..." would give "FindUnit".
// Other characters stay, so a caption must otherwise consist of characters allowed in a component
// name.
std::string CommandName(TCommand command) {
  std::string name;
  for (const char* c = CommandRow(command).caption; *c != '\0'; ++c)
    if (*c != '&' && *c != ' ' && *c != '.') name += *c;
  return name;
}

} // namespace vantor::inline VANTOR_BUILD_NS
