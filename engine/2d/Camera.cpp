#include "engine/2d/Camera.h"

#include "engine/2d/Scene.h"
#include "engine/renderer/Renderer.h"

namespace engine {

Camera* Camera::create() {
    auto* camera = new Camera();
    if (!camera->init()) {
        delete camera;
        return nullptr;
    }
    camera->autorelease();
    camera->setDepth(0);
    return camera;
}

Camera::~Camera() {
    if (_scene != nullptr) {
        _scene->forgetCamera(this);
    }
}

std::string Camera::description() const { return "<Camera | Tag = " + std::to_string(tag()) + ">"; }

void Camera::apply(Renderer* renderer) const {
    if (renderer != nullptr) {
        renderer->setViewport(s_defaultViewport.x, s_defaultViewport.y,
                              static_cast<int>(s_defaultViewport.width),
                              static_cast<int>(s_defaultViewport.height));
    }
}

void Camera::setDepth(std::int8_t depth) {
    if (depth == _depth) {
        return;
    }
    _depth = depth;
    if (_scene != nullptr) {
        _scene->markCameraOrderDirty();
    }
}

void Camera::setScene(Scene* scene) {
    if (scene == _scene) {
        return;
    }
    if (_scene != nullptr) {
        _scene->forgetCamera(this);
    }
    _scene = scene;
    if (_scene != nullptr) {
        _scene->listCamera(this);
    }
}

void Camera::onEnter() {
    if (_scene == nullptr) {
        if (Scene* found = scene()) {
            setScene(found);
        }
    }
    Node::onEnter();
}

void Camera::onExit() {
    setScene(nullptr);
    Node::onExit();
}

}  // namespace engine
