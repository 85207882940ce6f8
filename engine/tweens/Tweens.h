// Value tweens: the concrete tweens that turn a Tween's progress into something visible. VarTween and
// MultiVarTween write properties of an object by name through its setters (PropertyAccess), NumTween
// drives a free number its owner reads, and Alarm only counts time for its completion listener. Each is
// set up once, added to a Tweener, and restarted by its tween or reset call.
#pragma once

#include "engine/tweens/Alarm.h"
#include "engine/tweens/MultiVarTween.h"
#include "engine/tweens/NumTween.h"
#include "engine/tweens/VarTween.h"
