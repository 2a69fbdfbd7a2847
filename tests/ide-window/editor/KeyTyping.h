#pragma once

#include <QString>

class QWidget;

// Types text into the widget as keystrokes, one for each character; QTest::keyClicks knows
// keys for ASCII only, so the others come as text events without a key.
void TypeKeys(QWidget* widget, const QString& text);
