#pragma once

#include "vcl/Component.h"

#include <memory>

namespace vcl {

class TMenuItem;

// A window's menu bar: the children of Items are its top-level menus.
class TMainMenu : public TComponent {
public:
  explicit TMainMenu(TComponent* owner);
  ~TMainMenu() override;

  // The root item; the menu owns it and frees it, with the whole tree, when it goes.
  TMenuItem* Items() const { return FItems.get(); }

private:
  std::unique_ptr<TMenuItem> FItems;
};

} // namespace vcl
