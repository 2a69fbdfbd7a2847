#include "editor/TextCodec.h"

#include <array>
#include <cstring>

namespace ide {
namespace {

using Byte = unsigned char;

// The characters of the bytes 0x80 to 0x9F in Windows-1252. The five bytes it leaves
// undefined stand for the C1 controls of the same number, so that every byte has one
// character and every file shows and saves back whole.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t kReplacement = 0xFFFD;

// What a line cannot hold as it is: QTextDocument breaks a block at a CR, an LF, U+2029 and
// its frame marks, and U+2028 breaks the line on the screen.
char16_t Shown(char16_t c) {
  switch (c) {
  case 0x0000:
    return 0x2400;
  case 0x000A:
    return 0x240A;
  case 0x000D:
    return 0x240D;
  case 0x2028:
  case 0x2029:
  case 0xFDD0:
  case 0xFDD1:
    return kReplacement;
  default:
    return c;
  }
}

bool IsContinuation(Byte b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at p (n bytes left), 0 when there is none,
// and its code point.
int Utf8Sequence(const Byte* p, std::size_t n, char32_t& code) {
  const Byte b = p[0];
  if (b < 0x80) {
    code = b;
    return 1;
  }
  int length = 0;
  Byte low = 0x80, high = 0xBF; // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    code = b & 0x0F;
    if (b == 0xE0)
      low = 0xA0;
    if (b == 0xED)
      high = 0x9F; // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    code = b & 0x07;
    if (b == 0xF0)
      low = 0x90;
    if (b == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  if (n < static_cast<std::size_t>(length) || p[1] < low || p[1] > high)
    return 0;
  for (int i = 1; i < length; ++i) {
    if (!IsContinuation(p[i]))
      return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  return length;
}

// Decodes one character at p into out (one or two QChars); returns the bytes it took.
int DecodeOne(TextEncoding encoding, const Byte* p, std::size_t n, char16_t* out, int& outCount) {
  const Byte b = p[0];
  if (b < 0x80) {
    out[0] = Shown(b);
    outCount = 1;
    return 1;
  }
  if (encoding == TextEncoding::Windows1252) {
    out[0] = b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b);
    outCount = 1;
    return 1;
  }
  char32_t code = 0;
  const int length = Utf8Sequence(p, n, code);
  if (length == 0) {
    out[0] = kReplacement;
    outCount = 1;
    return 1;
  }
  if (code >= 0x10000) {
    out[0] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    outCount = 2;
  } else {
    out[0] = Shown(static_cast<char16_t>(code));
    outCount = 1;
  }
  return length;
}

} // namespace

bool TextCodec::IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const Byte*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Source text is mostly ASCII: eight bytes at a time while no high bit is set.
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    char32_t code;
    const int length = Utf8Sequence(p + i, n - i, code);
    if (length == 0)
      return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

std::optional<std::string> TextCodec::NotTextReason(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos)
    return "it holds NUL bytes, so it is not a text file";
  return std::nullopt;
}

QString TextCodec::DecodeLine(std::string_view bytes, std::vector<std::int32_t>* charToByte) const {
  const auto* p = reinterpret_cast<const Byte*>(bytes.data());
  const std::size_t n = bytes.size();
  QString text(static_cast<qsizetype>(n), Qt::Uninitialized);
  auto* out = reinterpret_cast<char16_t*>(text.data());
  if (charToByte != nullptr) {
    charToByte->clear();
    charToByte->reserve(n + 1);
  }
  qsizetype count = 0;
  for (std::size_t i = 0; i < n;) {
    int produced = 0;
    const int taken = DecodeOne(FEncoding, p + i, n - i, out + count, produced);
    if (charToByte != nullptr)
      for (int k = 0; k < produced; ++k)
        charToByte->push_back(static_cast<std::int32_t>(i));
    count += produced;
    i += static_cast<std::size_t>(taken);
  }
  if (charToByte != nullptr)
    charToByte->push_back(static_cast<std::int32_t>(n));
  text.truncate(count);
  return text;
}

// No character takes fewer bytes than QChars, and a CR LF pair becomes one: the text never
// needs more QChars than there are bytes.
QString TextCodec::DecodeText(std::string_view bytes) const {
  const auto* p = reinterpret_cast<const Byte*>(bytes.data());
  const std::size_t n = bytes.size();
  QString text(static_cast<qsizetype>(n), Qt::Uninitialized);
  auto* out = reinterpret_cast<char16_t*>(text.data());
  qsizetype count = 0;
  for (std::size_t i = 0; i < n;) {
    const Byte b = p[i];
    // The fast path: a plain ASCII character.
    if (b >= 0x20 && b < 0x80) {
      out[count++] = b;
      ++i;
      continue;
    }
    if (b == '\r' && i + 1 < n && p[i + 1] == '\n') {
      out[count++] = u'\n';
      i += 2;
      continue;
    }
    int produced = 0;
    i += static_cast<std::size_t>(DecodeOne(FEncoding, p + i, n - i, out + count, produced));
    count += produced;
  }
  text.truncate(count);
  return text;
}

std::optional<std::string> TextCodec::Encode(QStringView text, qsizetype* unencodable) const {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()) + 8);
  const auto fail = [&](qsizetype at) -> std::optional<std::string> {
    if (unencodable != nullptr)
      *unencodable = at;
    return std::nullopt;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\n') {
      bytes += "\r\n";
      continue;
    }
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
      continue;
    }
    if (FEncoding == TextEncoding::Windows1252) {
      if (c >= 0xA0 && c <= 0xFF) {
        bytes.push_back(static_cast<char>(c));
        continue;
      }
      int found = -1;
      for (int k = 0; k < 32 && found < 0; ++k)
        if (kCp1252High[k] == c)
          found = k;
      if (found < 0)
        return fail(i);
      bytes.push_back(static_cast<char>(0x80 + found));
      continue;
    }
    char32_t code = c;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1].unicode() < 0xDC00 || text[i + 1].unicode() > 0xDFFF)
        return fail(i);
      code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1].unicode() - 0xDC00);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return fail(i);
    }
    if (code < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (code >> 6)));
    } else if (code < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (code >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (code >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    }
    bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return bytes;
}

} // namespace ide
