// The debug console as the engine sees it: created only on request (QRW::get_console), updated once per
// frame or fixed step while it exists, and fed log lines and watched property names through QRW::log and
// QRW::watch. This console keeps its log and watch list; it has no display of its own.
#pragma once

#include <string>
#include <vector>

namespace quarrow {

class Console {
public:
    /// Creates the console; creating it does not show it.
    Console() = default;
    virtual ~Console() = default;

    /// The console's per-frame work.
    virtual void update() {}
    /// Joins the values with " ", splits the text at "\n" and appends the lines to the log.
    virtual void log(const std::vector<std::string>& values);
    /// Adds property names to the list of properties shown for selected entities.
    virtual void watch(const std::vector<std::string>& names);

    /// The log, oldest line first.
    const std::vector<std::string>& lines() const { return _lines; }
    /// The watched property names, in the order they were added.
    const std::vector<std::string>& watched() const { return _watched; }

protected:
    std::vector<std::string> _lines;   ///< log lines
    std::vector<std::string> _watched; ///< watched property names
};

} // namespace quarrow
