// A small read-only view of an XML document: the elements with their names, attributes and child
// elements, in document order. Text content, comments and declarations are dropped. Parsing either
// gives the whole tree or throws an XmlError that says what is wrong and where.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// A document that is not well-formed XML, or holds no element.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One element: its name, its attributes in document order and its child elements.
struct XmlElement {
    /// The element's name.
    std::string name;
    /// Name and value of each attribute, in document order.
    std::vector<std::pair<std::string, std::string>> attributes;
    /// The child elements, in document order.
    std::vector<XmlElement> children;

    /// The value of the named attribute; null when the element has none of that name.
    const std::string* attribute(std::string_view attributeName) const;
    /// True when the element has an attribute of that name.
    bool hasAttribute(std::string_view attributeName) const { return attribute(attributeName) != nullptr; }
};

class Xml {
public:
    /// Elements nested deeper than this are refused, so that hostile input cannot exhaust the stack.
    static constexpr int MAX_DEPTH = 64;

    /// Parses text and returns the document's first element. Throws XmlError when the text is not
    /// well-formed, nests deeper than MAX_DEPTH or has no element.
    static XmlElement parse(std::string_view text);
};

} // namespace platform
