#pragma once

#include <QAbstractTableModel>
#include <QTreeView>

#include <functional>
#include <string>

namespace host {
class Ide;
}

// The IDE's message view as a table: one row for each tool message, in the order they came.
class MessageModel : public QAbstractTableModel {
public:
  enum Column { kPrefix, kText, kFile, kLine, kColumn, kColumnCount };
  explicit MessageModel(const host::Ide& ide, QObject* parent = nullptr) : QAbstractTableModel(parent), FIde(ide) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The IDE has one message more, at its end; or its messages were cleared.
  void MessageAdded();
  void Reset();

private:
  const host::Ide& FIde;
  int FRows = 0;
};

// The message view: a double click on a row (or Enter, as the view activates rows) goes to its file, line and column.
class MessageView : public QTreeView {
public:
  using GoToHandler = std::function<void(const std::string& fileName, int line, int column)>;
  MessageView(const host::Ide& ide, GoToHandler goTo, QWidget* parent = nullptr);

  MessageModel& Messages() { return *FModel; }
  // Goes where the row's message points; nothing for a message without a file.
  void Activate(int row);

private:
  const host::Ide& FIde;
  MessageModel* FModel;
  GoToHandler FGoTo;
};
