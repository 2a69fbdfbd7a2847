#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ide {

enum class TextEncoding : std::uint8_t { Utf8, Windows1252 };

// How the editor shows the bytes of a file and writes what the user types back into them.
// A file whose bytes are all valid UTF-8 shows as UTF-8; any other as Windows-1252, where
// every byte is one character, so that each shows and none is lost.
//
// Each character shows as one QChar, or two for a character beyond the BMP. A byte that is
// no character of the encoding (in a UTF-8 file, one that an edit cut out of its sequence)
// shows as U+FFFD, and what a line of the editor cannot hold as it is (a CR or LF alone, a
// NUL, the separators that would break the line in two) shows as a sign of its own; the
// file keeps such bytes as they are for as long as nobody edits them.
class TextCodec {
public:
  explicit TextCodec(TextEncoding encoding) : FEncoding(encoding) {}

  static bool IsValidUtf8(std::string_view bytes);
  static TextEncoding EncodingOf(std::string_view bytes) {
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  }
  // Why the editor does not open the bytes as text; nullopt when it does.
  static std::optional<std::string> NotTextReason(std::string_view bytes);

  TextEncoding Encoding() const { return FEncoding; }
  const char* EncodingName() const { return FEncoding == TextEncoding::Utf8 ? "UTF-8" : "Windows-1252"; }

  // The characters of a line's bytes, which hold no CR LF pair. With charToByte, for each
  // QChar the offset of its character's first byte, and one entry more: the bytes' length.
  QString DecodeLine(std::string_view bytes, std::vector<std::int32_t>* charToByte = nullptr) const;
  // The characters of a whole text, each CR LF pair a '\n'; the lines are DecodeLine's.
  QString DecodeText(std::string_view bytes) const;

  // The bytes of the text in the encoding, each '\n' a CR LF; nullopt when a character has
  // no bytes in it (a lone surrogate, or in Windows-1252 any character beyond its 251),
  // with its index in unencodable.
  std::optional<std::string> Encode(QStringView text, qsizetype* unencodable = nullptr) const;

private:
  TextEncoding FEncoding;
};

} // namespace ide
