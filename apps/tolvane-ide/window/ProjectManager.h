#pragma once

#include <QTreeWidget>

#include <functional>
#include <string>

namespace host {
class Ide;
}

// The project manager: the project group, its projects (the active one bold) and each
// project's modules. A double click (or Enter) on an entry opens its file.
class ProjectManager : public QTreeWidget {
public:
  using OpenHandler = std::function<void(const std::string& fileName)>;
  ProjectManager(host::Ide& ide, OpenHandler open, QWidget* parent = nullptr);

  // Reads the group, projects and modules again.
  void Refresh();

private:
  host::Ide& FIde;
  OpenHandler FOpen;
};
