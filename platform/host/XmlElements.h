#pragma once

#include "host/UnitHeading.h"

#include <string>
#include <vector>

namespace host {

// One attribute of an element: its value as the XML means it (entities replaced) and the
// bytes between its quotes in the text that was read, where a new value is written (Length
// -1 where they are not known). A byte of the text that is no part of a UTF-8 sequence
// stands as '?' in Value.
struct XmlAttribute {
  std::string Name;
  std::string Value;
  TextSpan ValueSpan{0, -1};
};

// An element of an XML text with its attributes and child elements; the text between
// elements is not kept. Names are found without regard to case, as the IDE that writes
// project files reads them.
struct XmlElement {
  std::string Name;
  int Line = 0;
  std::vector<XmlAttribute> Attributes;
  std::vector<XmlElement> Children;

  // The first child of that name; null when there is none.
  const XmlElement *Child(const std::string &name) const;
  // The child at the end of a path of names separated by '/'; null when a step is missing.
  const XmlElement *Descendant(const std::string &path) const;
  const XmlAttribute *Attribute(const std::string &name) const;
  // The attribute Value of the child of that name: the form in which a project file keeps
  // one setting (<Title Value="x"/>); empty when either is missing.
  std::string ValueOf(const std::string &childName) const;
};

// The root element of text, read as XML. rtl::EFileReadError naming fileName and the line
// when the text is no well-formed XML.
XmlElement ReadXmlElements(const std::string &text, const std::string &fileName);

} // namespace host
