#pragma once

#include "VantorBuild.h"
#include "vcl/ShortCut.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantor::inline VANTOR_BUILD_NS {

// The add-in's commands, in the order of their rows in shell/Commands.def.
enum class TCommand {
#define COMMAND(Id, ...) Id,
#include "shell/Commands.def"
#undef COMMAND
};

inline constexpr std::size_t kCommandCount = 0
#define COMMAND(...) +1
#include "shell/Commands.def"
#undef COMMAND
    ;

// A command's image: the bitmap resource of the module and the ident the IDE's image list
// keeps it under; no resource for a command without one.
struct TCommandImage {
  const char* resource = nullptr;
  const char* ident = nullptr;
};

// A command's shortcut; key 0 for a command without one.
struct TCommandKey {
  std::uint16_t key = 0;
  vcl::TShiftState shift = 0;
};

// One row of shell/Commands.def.
struct TCommandRow {
  TCommand id;
  const char* caption;
  void (*execute)();
  bool (*enabled)(); // null: always enabled
  TCommandImage image;
  TCommandKey key;
  std::size_t menuPosition;
};

// Every command's row, in the order of TCommand.
const std::array<TCommandRow, kCommandCount>& CommandTable();
// The commands in the order of the Tolvane sub-menu.
const std::array<TCommand, kCommandCount>& MenuOrder();

const TCommandRow& CommandRow(TCommand command);
// The component name of the command's action and menu item.
std::string CommandName(TCommand command);

} // namespace vantor::inline VANTOR_BUILD_NS
