// The tag language of rich text: an opening tag "<name>", content of one or more characters none of
// which is ( ? : < / ), and a closing tag "</any name>" whose name is not compared with the opening
// one. It is the language of the pattern "<([^>]+)>([^(?:</)]+)</[^>]+>" searched leftmost first,
// scanned here in one pass over the bytes instead of by a backtracking engine, so that long texts
// cannot exhaust the stack. All the pattern's special characters are ASCII, so UTF-8 sequences are
// never split.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow {

/// One match of the tag pattern; the views point into the searched text.
struct TagMatch {
    std::size_t position = 0; ///< byte offset of the opening "<"
    std::size_t length = 0;   ///< bytes up to and including the closing tag's ">"
    std::string_view tag;     ///< the opening tag's name (group 1)
    std::string_view content; ///< the text between the tags (group 2)
};

class TagPattern {
public:
    TagPattern() = delete;

    /// The leftmost match starting at or after from; nullopt when there is none.
    static std::optional<TagMatch> search(std::string_view text, std::size_t from = 0);
    /// text with every match, left to right and not overlapping, replaced by its content.
    static std::string replaceAll(std::string_view text);
};

} // namespace quarrow
