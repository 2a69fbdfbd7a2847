/*
 * Joins the command groups of one build into a single table, made on the first call and shared by
 * later ones.
 */
#include "BuildCommands.h"

namespace vantor::inline VANTOR_BUILD_NS {
namespace {

tolvane::CommandTable AllCommands() {
  tolvane::CommandTable all;
  for (tolvane::CommandTable group : {ScannerCommands(), EditCommands(), ConfigCommands(), EnvCommands(), RenameCommands(),
                                      WindowCommands(), DeclarationCommands(), LspCommands()})
    all.insert(all.end(), group.begin(), group.end());
  return all;
}

} // namespace
} // namespace vantor::inline VANTOR_BUILD_NS

const tolvane::CommandTable& tolvane::VANTOR_PASTE(CommandsOfBuild, VANTOR_BUILD)() {
  // Built once, on first use; the reference handed out stays valid because the table is never
  // rebuilt.
  static const CommandTable commands = vantor::AllCommands();
  return commands;
}
