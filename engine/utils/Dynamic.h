// The engine's names for the platform's dynamic values and their tagged text form: the save store
// (Data), the asset manifest and the anonymous objects of the engine and the game use these. The one
// implementation lives in the platform layer, which needs it for its stored files.
#pragma once

#include "platform/Dynamic.h"
#include "platform/SerializationError.h"
#include "platform/Serializer.h"
#include "platform/Unserializer.h"

namespace quarrow {

using platform::Dynamic;
using platform::DynamicObject;
using platform::SerializationError;
using platform::Serializer;
using platform::Unserializer;

} // namespace quarrow
