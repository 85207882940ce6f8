// What a call throws, for the tests of refusals.
#pragma once

#include <stdexcept>
#include <string>

namespace test {

/// The message of the std::runtime_error that call throws; empty when it throws none.
template <typename Call> std::string failureOf(const Call& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

} // namespace test
