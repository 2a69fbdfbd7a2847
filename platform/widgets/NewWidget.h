#pragma once

// For the widgets layer's own sources: the widget of a new control.

#include <QApplication>

namespace vcl {

// Nullptr where no QApplication runs, so that the control's constructor raises instead of
// Qt aborting the program.
template <class W> W* NewWidget() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  return new W();
}

} // namespace vcl
