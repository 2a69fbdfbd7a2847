#pragma once

// For the widgets layer's own sources: the view under the list box.

#include <QAbstractItemView>

namespace vcl {

// A view of the first column of a model as rows of one height, the font's line, scrolled a
// row at a time. Every place it computes (a row's rectangle, the row at a point, the
// scroll range) follows from the row count and the top row alone, so a change of a million
// rows costs what the rows in view cost. Qt's list and table views keep a position or a
// header section for every row, which they rebuild on each change: some milliseconds a
// million rows, more than a keystroke may take.
class TRowsView : public QAbstractItemView {
public:
  explicit TRowsView(QWidget* parent = nullptr);

  int RowHeight() const { return FRowHeight; }
  int TopRow() const;
  // The rows that fit whole in the viewport; at least one.
  int RowsInView() const;

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void reset() override;

protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void paintEvent(QPaintEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
  int RowCount() const;
  int RowAt(int y) const;
  void FitRowsToFont();

  int FRowHeight = 1;
};

} // namespace vcl
