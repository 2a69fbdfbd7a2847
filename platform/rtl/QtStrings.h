#pragma once

// The one conversion between our strings, which are bytes meant as UTF-8, and Qt's text.
//
// Bytes that are not UTF-8 (a folder name in Latin-1, say) have no spelling in Qt's text:
// each such byte becomes U+FFFD, the replacement character, which converts back as its own
// three bytes EF BF BD. Code that must keep such bytes keeps the original beside what it
// shows: the registry stores them as base64, an edit box gives back the bytes it was given
// for as long as the user has not changed its text.

#include <QString>

#include <string>

namespace rtl {

inline QString ToQString(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The text's UTF-8; a lone UTF-16 surrogate, which UTF-8 cannot hold, becomes '?'.
inline std::string FromQString(const QString& text) { return text.toStdString(); }

} // namespace rtl
