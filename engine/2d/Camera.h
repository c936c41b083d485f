// A node that shows a scene: every scene lists the cameras that render it, and a node is drawn
// by the cameras whose flag shares a bit with the node's camera mask.
#pragma once

#include <cstdint>

#include "engine/2d/Node.h"

namespace engine {

struct CameraViewport {
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
};

class Camera : public Node {
public:
    static Camera* create();
    ~Camera() override;

    // The camera that is rendering or for which a touch is being dispatched; null otherwise.
    static Camera* visitingCamera() { return s_visitingCamera; }
    static void setVisitingCamera(Camera* camera) { s_visitingCamera = camera; }

    std::string description() const override;

    // Where the default camera draws, in framebuffer pixels; the view sets it.
    using Viewport = CameraViewport;
    static void setDefaultViewport(const Viewport& viewport) { s_defaultViewport = viewport; }
    static const Viewport& defaultViewport() { return s_defaultViewport; }

    // Points the renderer's viewport at the default viewport.
    void apply(Renderer* renderer) const;

    std::uint16_t cameraFlag() const { return _cameraFlag; }
    void setCameraFlag(std::uint16_t flag) { _cameraFlag = flag; }

    // Cameras render in ascending order of renderOrder(), which follows the depth.
    std::int8_t depth() const { return _depth; }
    void setDepth(std::int8_t depth);
    int renderOrder() const { return 0x7F00 + _depth; }

    Scene* owningScene() const { return _scene; }
    void setScene(Scene* scene);

    void onEnter() override;
    void onExit() override;

protected:
    Camera() = default;

private:
    static inline Camera* s_visitingCamera = nullptr;
    static inline Viewport s_defaultViewport;

    Scene* _scene = nullptr;
    std::uint16_t _cameraFlag = 1;
    std::int8_t _depth = -1;
};

}  // namespace engine
