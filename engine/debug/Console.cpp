#include "engine/debug/Console.h"

namespace quarrow {

void Console::log(const std::vector<std::string>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ' ';
        text += values[i];
    }
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            _lines.push_back(text.substr(start));
            break;
        }
        _lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void Console::watch(const std::vector<std::string>& names) {
    _watched.insert(_watched.end(), names.begin(), names.end());
}

} // namespace quarrow
