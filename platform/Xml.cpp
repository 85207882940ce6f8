/*
 * Parses with tinyxml2, then copies the document's first element, recursively, into plain
 * XmlElement values, so nothing of tinyxml2's document outlives parse. Depth counts from 1 at the
 * root and is checked before an element is copied.
 */
#include "platform/Xml.h"

#include <tinyxml2.h>

namespace platform {

const std::string* XmlElement::attribute(std::string_view attributeName) const {
    for (const auto& [key, value] : attributes)
        if (key == attributeName) return &value;
    return nullptr;
}

namespace {

void copyElement(const tinyxml2::XMLElement& from, XmlElement& to, int depth) {
    // With the root at 1, a MAX_DEPTH of 64 admits 64 nested levels, and the 65th throws.
    if (depth > Xml::MAX_DEPTH) throw XmlError("elements nested too deeply");
    to.name = from.Name() ? from.Name() : "";
    for (const tinyxml2::XMLAttribute* a = from.FirstAttribute(); a; a = a->Next())
        to.attributes.emplace_back(a->Name() ? a->Name() : "", a->Value() ? a->Value() : "");
    for (const tinyxml2::XMLElement* child = from.FirstChildElement(); child; child = child->NextSiblingElement()) {
        // The child is appended empty and then filled in place; the recursion grows only the
        // child's own vectors, so the reference from back() stays valid.
        to.children.emplace_back();
        copyElement(*child, to.children.back(), depth + 1);
    }
}

} // namespace

XmlElement Xml::parse(std::string_view text) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        const char* detail = document.ErrorStr();
        throw XmlError(detail && *detail ? detail : "not well-formed XML");
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (!root) throw XmlError("the document holds no element");
    XmlElement result;
    copyElement(*root, result, 1);
    return result;
}

} // namespace platform
