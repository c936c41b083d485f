/*
 * Maps the latest view point afresh on each call.
 */
#include "engine/base/Touch.h"

#include "engine/base/Director.h"

namespace engine {

Vector2D Touch::location() const { return Director::instance()->toSceneCoordinates(_point); }

}  // namespace engine
