#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QMenuBar;

namespace host {
class Ide;
}
namespace vcl {
class TMenuItem;
}

// Shows the IDE's main menu (the host's vcl::TMainMenu) in a window's menu bar: each
// top-level item a menu, an item with children a sub-menu, a caption of "-" a separator,
// captions with their & accelerators. A menu is made afresh from the model each time it is
// about to show, right after the IDE updated its actions, so it shows the items, states and
// keys of that moment, whatever the add-ins changed since. Choosing an item clicks it through
// the IDE's command runner.
class MenuBarView : public QObject {
public:
  // afterCommand runs after each item chosen.
  MenuBarView(host::Ide& ide, QMenuBar& bar, std::function<void()> afterCommand);

  // Makes the bar's menus again from the model's top-level items.
  void Rebuild();
  // The key shown beside an item: its own shortcut, else the first key bound to its name.
  QString ShortCutText(const vcl::TMenuItem& item) const;

private:
  void Fill(QMenu& menu, vcl::TMenuItem& model);

  host::Ide& FIde;
  QMenuBar& FBar;
  std::function<void()> FAfterCommand;
};
