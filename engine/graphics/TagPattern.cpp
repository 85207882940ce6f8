#include "engine/graphics/TagPattern.h"

namespace quarrow {

namespace {
bool excludedFromContent(char c) {
    return c == '(' || c == '?' || c == ':' || c == '<' || c == '/' || c == ')';
}
} // namespace

// At a given "<" every part of the pattern is forced: the name runs to the first ">", the content is
// the longest run of allowed characters and must be followed by "</", and the closing name runs to
// the next ">". No shorter choice could match, so a failed start needs no second try. Every "<"
// before the name's ">" would find the same ">" and fail the same way, so the search moves on there.
std::optional<TagMatch> TagPattern::search(std::string_view text, std::size_t from) {
    const std::size_t n = text.size();
    std::size_t start = from;
    while (start < n) {
        std::size_t open = text.find('<', start);
        if (open == std::string_view::npos) return std::nullopt;
        std::size_t nameEnd = text.find('>', open + 1);
        if (nameEnd == std::string_view::npos) return std::nullopt; // no later tag can end either
        if (nameEnd > open + 1) {
            std::size_t contentEnd = nameEnd + 1;
            while (contentEnd < n && !excludedFromContent(text[contentEnd]))
                ++contentEnd;
            if (contentEnd > nameEnd + 1 && contentEnd + 1 < n && text[contentEnd] == '<' &&
                text[contentEnd + 1] == '/') {
                std::size_t closeEnd = text.find('>', contentEnd + 2);
                if (closeEnd != std::string_view::npos && closeEnd > contentEnd + 2) {
                    TagMatch m;
                    m.position = open;
                    m.length = closeEnd + 1 - open;
                    m.tag = text.substr(open + 1, nameEnd - open - 1);
                    m.content = text.substr(nameEnd + 1, contentEnd - nameEnd - 1);
                    return m;
                }
            }
        }
        start = nameEnd;
    }
    return std::nullopt;
}

std::string TagPattern::replaceAll(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (auto m = search(text, at)) {
        out.append(text.substr(at, m->position - at));
        out.append(m->content);
        at = m->position + m->length;
    }
    out.append(text.substr(at));
    return out;
}

} // namespace quarrow
