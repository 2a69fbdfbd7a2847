/*
 * Walks the text by UTF-16 unit, keeping a surrogate pair together in one event.
 */
#include "KeyTyping.h"

#include <QTest>

void TypeKeys(QWidget* widget, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
      continue;
    }
    const qsizetype length = c.isHighSurrogate() ? 2 : 1;
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
    // The loop adds the last step.
    i += length - 1;
  }
}
