// A node that shows a scene: it holds the projection and view matrices, the viewport and the
// screen-to-world unprojection. Every scene lists the cameras that render it, and a node is
// drawn by the cameras whose flag shares a bit with the node's camera mask.
#pragma once

#include <cstdint>

#include "engine/2d/Node.h"
#include "engine/renderer/RenderCamera.h"

namespace engine {

struct CameraViewport {
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
};

enum class CameraType : std::int32_t {
    Perspective = 1,
    Orthographic = 2,
};

class Camera : public Node, public RenderCamera {
public:
    static Camera* create();
    ~Camera() override;

    // The camera that is rendering or for which a touch is being dispatched; null otherwise.
    static Camera* visitingCamera() { return s_visitingCamera; }
    static void setVisitingCamera(Camera* camera);
    // The running scene's default camera; null without a running scene.
    static Camera* defaultCamera();
    // The same, from a given director: a node asks its own instead of the process's.
    static Camera* defaultCamera(const Director& director);

    std::string description() const override;

    // Where the default camera draws, in framebuffer pixels; the view sets it.
    using Viewport = CameraViewport;
    static void setDefaultViewport(const Viewport& viewport) { s_defaultViewport = viewport; }
    static const Viewport& defaultViewport() { return s_defaultViewport; }

    // The orthographic or perspective set-up of the director's projection over its view size.
    // An empty view size leaves the camera as it was.
    virtual bool initDefault();
    virtual void lookAt(const Vector3D& target, const Vector3D& up);

    const Matrix4& projectionMatrix() const { return _projection; }
    // Recomputed only when the camera's world matrix changed since the last call.
    const Matrix4& viewMatrix() const;
    const Matrix4& viewProjectionMatrix() const;
    void setAdditionalProjection(const Matrix4& matrix);
    CameraType type() const { return _type; }
    float nearPlane() const { return _nearPlane; }
    float farPlane() const { return _farPlane; }

    // Points the renderer's viewport at the default viewport.
    void apply(Renderer* renderer) const;
    void clearBackground() {}

    // p in screen points with a depth from -1 (near) to 1 (far).
    Vector3D unprojectToWorld(const Vector3D& point) const;
    Vector2D projectToScreen(const Vector3D& point) const override;
    float depthInView(const Matrix4& transform) const override;

    std::uint16_t cameraFlag() const { return _cameraFlag; }
    void setCameraFlag(std::uint16_t flag) { _cameraFlag = flag; }

    // Cameras render in ascending order of renderOrder(), which follows the depth.
    std::int8_t depth() const { return _depth; }
    void setDepth(std::int8_t depth);
    int renderOrder() const { return 0x7F00 + _depth; }

    Scene* owningScene() const { return _scene; }
    void setScene(Scene* scene);

    // Whether the camera's placement changed before its last visit.
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Matrix4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

protected:
    Camera() = default;

private:
    static inline Camera* s_visitingCamera = nullptr;
    static inline Viewport s_defaultViewport;

    Scene* _scene = nullptr;
    Matrix4 _projection;
    mutable Matrix4 _view;
    mutable Matrix4 _viewInverse;
    mutable Matrix4 _viewProjection;
    float _fieldOfView = 0.0f;
    float _zoomX = 0.0f;
    float _zoomY = 0.0f;
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    mutable bool _frustumDirty = true;
    bool _viewProjectionUpdated = false;
    std::uint16_t _cameraFlag = 1;
    std::int8_t _depth = -1;
    CameraType _type = CameraType::Orthographic;
};

}  // namespace engine
