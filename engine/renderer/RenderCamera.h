// What the renderer layer needs from the cameras and the view above it: the depth and screen
// projection of the camera being visited, and the running scene's default camera with the
// visible part of the view. The scene layer implements these; the renderer cannot include it.
#pragma once

#include "engine/math/Geometry.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector.h"

namespace engine {

class RenderCamera {
public:
    virtual ~RenderCamera() = default;

    // Distance in front of the camera of the translation of transform.
    virtual float depthInView(const Matrix4& transform) const = 0;
    // A world point in screen points.
    virtual Vector2D projectToScreen(const Vector3D& point) const = 0;

    // The camera rendering right now, or null outside a camera's visit.
    static const RenderCamera* visiting() { return visitingCamera; }
    static void setVisiting(const RenderCamera* camera) { visitingCamera = camera; }

private:
    static inline const RenderCamera* visitingCamera = nullptr;
};

// Answers the renderer's visibility test; the director provides it.
class VisibleArea {
public:
    virtual ~VisibleArea() = default;

    // Null when no scene is running.
    virtual const RenderCamera* defaultCamera() const = 0;
    // The view's visible origin and size, in points.
    virtual Rect visibleRect() const = 0;
};

}  // namespace engine
