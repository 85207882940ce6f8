// The qualified class name of engine and game objects: the key of a scene's class counts and recycled
// chains and of a mask's collision tests. Engine classes read "com.quarrow.Entity",
// "com.quarrow.masks.Hitbox" (namespace quarrow::masks); game classes read their bare name ("Piece").
#pragma once

#include <string>
#include <typeinfo>

namespace quarrow {

/// The qualified name of a class from its type information.
std::string qualifiedClassName(const std::type_info& type);

} // namespace quarrow
