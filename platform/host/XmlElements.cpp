#include "host/XmlElements.h"

#include "rtl/FileText.h"
#include "rtl/TextCase.h"

#include <QString>
#include <QXmlStreamReader>

#include <string_view>

namespace host {
namespace {

// The byte offset in the UTF-8 text of each UTF-16 unit of its decoding from byte from on,
// and one for its end: the reader counts its position in UTF-16 units.
std::vector<std::size_t> ByteOffsetsOfUnits(const std::string &text, std::size_t from) {
  std::vector<std::size_t> offsets;
  offsets.reserve(text.size() - from + 1);
  for (std::size_t i = from; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80)
      continue;
    offsets.push_back(i);
    // A character beyond the first plane takes two units.
    if (byte >= 0xF0)
      offsets.push_back(i);
  }
  offsets.push_back(text.size());
  return offsets;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The spans of the attribute values in one start tag, [begin, end) being the tag from its
// '<' to its '>', in the order written. No '<' can stand in a well-formed tag, and a value
// holds no quote of its own kind.
std::vector<std::pair<std::string, TextSpan>> AttributeSpansOfTag(const std::string &text, std::size_t begin,
                                                                  std::size_t end) {
  std::vector<std::pair<std::string, TextSpan>> spans;
  std::size_t at = begin + 1;
  while (at < end && !IsXmlSpace(text[at]) && text[at] != '/' && text[at] != '>')
    ++at;
  for (;;) {
    while (at < end && IsXmlSpace(text[at]))
      ++at;
    const std::size_t nameStart = at;
    while (at < end && text[at] != '=' && !IsXmlSpace(text[at]) && text[at] != '/' && text[at] != '>')
      ++at;
    if (at == nameStart)
      break;
    const std::string name = text.substr(nameStart, at - nameStart);
    while (at < end && text[at] != '\'' && text[at] != '"')
      ++at;
    if (at >= end)
      break;
    const char quote = text[at];
    const std::size_t valueStart = ++at;
    while (at < end && text[at] != quote)
      ++at;
    spans.push_back({name, {static_cast<std::int32_t>(valueStart), static_cast<std::int32_t>(at - valueStart)}});
    ++at;
  }
  return spans;
}

} // namespace

const XmlElement *XmlElement::Child(const std::string &name) const {
  for (const XmlElement &child : Children)
    if (rtl::SameText(child.Name, name))
      return &child;
  return nullptr;
}

const XmlElement *XmlElement::Descendant(const std::string &path) const {
  const XmlElement *element = this;
  std::size_t from = 0;
  while (element != nullptr && from <= path.size()) {
    std::size_t end = path.find('/', from);
    if (end == std::string::npos)
      end = path.size();
    element = element->Child(path.substr(from, end - from));
    from = end + 1;
  }
  return element;
}

const XmlAttribute *XmlElement::Attribute(const std::string &name) const {
  for (const XmlAttribute &attribute : Attributes)
    if (rtl::SameText(attribute.Name, name))
      return &attribute;
  return nullptr;
}

std::string XmlElement::ValueOf(const std::string &childName) const {
  const XmlElement *child = Child(childName);
  const XmlAttribute *value = child != nullptr ? child->Attribute("Value") : nullptr;
  return value != nullptr ? value->Value : std::string();
}

XmlElement ReadXmlElements(const std::string &text, const std::string &fileName) {
  // A byte order mark is no character of the text, and the decoding drops it: the offsets
  // begin after it. A byte that is no part of a UTF-8 sequence (Latin-1 text) is read as
  // '?', one unit for one byte, so that the spans of the values stay known.
  const std::size_t start = std::string_view(text).starts_with("\xEF\xBB\xBF") ? 3 : 0;
  std::string readable = text;
  for (std::size_t i = start; i < readable.size();) {
    const std::size_t length = rtl::Utf8CharLength(readable, i);
    if (length == 1 && static_cast<unsigned char>(readable[i]) >= 0x80)
      readable[i] = '?';
    i += length;
  }
  const QString decoded =
      QString::fromUtf8(readable.data() + start, static_cast<qsizetype>(readable.size() - start));
  const std::vector<std::size_t> offsets = ByteOffsetsOfUnits(readable, start);
  const bool spansKnown = offsets.size() == static_cast<std::size_t>(decoded.size()) + 1;
  QXmlStreamReader reader(decoded);
  XmlElement root;
  std::vector<XmlElement *> open;
  bool rootSeen = false;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      XmlElement *element = nullptr;
      if (open.empty()) {
        rootSeen = true;
        element = &root;
      } else {
        open.back()->Children.emplace_back();
        element = &open.back()->Children.back();
      }
      element->Name = reader.name().toString().toStdString();
      element->Line = static_cast<int>(reader.lineNumber());
      std::vector<std::pair<std::string, TextSpan>> spans;
      if (spansKnown) {
        const std::size_t tagEnd =
            offsets[std::min(static_cast<std::size_t>(reader.characterOffset()), offsets.size() - 1)];
        const std::size_t tagStart = text.rfind('<', tagEnd == 0 ? 0 : tagEnd - 1);
        if (tagStart != std::string::npos)
          spans = AttributeSpansOfTag(text, tagStart, tagEnd);
      }
      for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        XmlAttribute read{
            attribute.qualifiedName().toString().toStdString(), attribute.value().toString().toStdString(), {0, -1}};
        for (const auto &[name, span] : spans)
          if (name == read.Name)
            read.ValueSpan = span;
        element->Attributes.push_back(std::move(read));
      }
      open.push_back(element);
    } else if (token == QXmlStreamReader::EndElement) {
      open.pop_back();
    }
  }
  if (reader.hasError())
    throw rtl::EFileReadError("Cannot read file \"" + fileName + "\": line " + std::to_string(reader.lineNumber()) +
                              ": it is no well-formed XML (" + reader.errorString().toStdString() + ")");
  if (!rootSeen)
    throw rtl::EFileReadError("Cannot read file \"" + fileName + "\": line 1: it holds no XML element");
  return root;
}

} // namespace host
