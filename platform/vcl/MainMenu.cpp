/*
 * Creates the root item without an owner, leaving FItems to free it.
 */
#include "vcl/MainMenu.h"

#include "vcl/MenuItem.h"

namespace vcl {

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr)) {}

TMainMenu::~TMainMenu() = default;

} // namespace vcl
