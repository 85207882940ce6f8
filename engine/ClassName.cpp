/*
 * Turns a type's mangled name into a class name: it is demangled through the C++ ABI, falling back
 * to the raw name when that fails. Names inside quarrow:: become dotted names under
 * "com.quarrow.", and any other class is cut to its last component.
 */
#include "engine/ClassName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace quarrow {

std::string qualifiedClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const std::string engine = "quarrow::";
    if (name.rfind(engine, 0) == 0) {
        std::string qualified = "com.quarrow.";
        for (std::size_t i = engine.size(); i < name.size(); ++i) {
            // Each "::" becomes one dot, so quarrow::masks::Hitbox yields
            // com.quarrow.masks.Hitbox.
            if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
                qualified += '.';
                ++i;
            } else {
                qualified += name[i];
            }
        }
        return qualified;
    }
    // Game classes go by their bare name, whatever namespace holds them.
    std::size_t last = name.rfind("::");
    return last == std::string::npos ? name : name.substr(last + 2);
}

} // namespace quarrow
