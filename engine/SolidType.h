// The collision type argument of the typed collision and movement operations: one type name (Left) or
// a list of them (Right).
#pragma once

#include "engine/Either.h"

#include <string>
#include <vector>

namespace quarrow {

class SolidType {
public:
    using Value = Either<std::string, std::vector<std::string>>;

    /// One type name.
    SolidType(std::string type) : _type(Value::Left(std::move(type))) {}
    /// One type name.
    SolidType(const char* type) : _type(Value::Left(type ? std::string(type) : std::string())) {}
    /// Several type names.
    SolidType(std::vector<std::string> types) : _type(Value::Right(std::move(types))) {}

    /// Left(type).
    static SolidType fromLeft(std::string type) { return SolidType(std::move(type)); }
    /// Right(types).
    static SolidType fromRight(std::vector<std::string> types) { return SolidType(std::move(types)); }
    /// The underlying two-case value.
    const Value& get_type() const { return _type; }

private:
    Value _type;
};

} // namespace quarrow
