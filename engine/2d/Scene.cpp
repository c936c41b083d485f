/*
 * Builds a scene around a default camera and draws the node tree once per visible camera. Cameras
 * are listed in any order, and a dirty flag delays the stable sort until the list is read or
 * rendered. Each pass of render sets the visiting camera and the projection stack, visits the
 * whole tree and lets the renderer play the queued commands. A listener tied to the scene's
 * lifetime sets the default camera up again when the projection changes.
 */
#include "engine/2d/Scene.h"

#include <algorithm>

#include "engine/2d/Camera.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/renderer/Renderer.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new Scene();
    // The scene is not autoreleased yet, so one that fails to initialise is deleted directly.
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

Scene::Scene() {
    setIgnoresAnchorPoint(true);
    setAnchorPoint(Vector2D(0.5f, 0.5f));
    _defaultCamera = Camera::create();
    addChild(_defaultCamera);
    Camera::setVisitingCamera(nullptr);
    if (EventDispatcher* dispatcher = eventDispatcher()) {
        _projectionListener =
            dispatcher->addCustomListener(Director::eventName(Director::EventKind::ProjectionChanged),
                                          [this](EventCustom*) { onProjectionChanged(); });
        // The callback captures this, so the listener is kept for the destructor to remove; left
        // registered, it would call into a deleted scene.
        if (_projectionListener != nullptr) {
            _projectionListener->retain();
        }
    }
}

// The cameras are released with the children after this body; they must not reach back into
// a camera list that is already gone.
Scene::~Scene() {
    if (_projectionListener != nullptr) {
        if (EventDispatcher* dispatcher = eventDispatcher()) {
            dispatcher->removeListener(_projectionListener);
        }
        _projectionListener->release();
    }
    // A copy is walked in case a camera changes _cameras as it lets go of the scene.
    const std::vector<Camera*> cameras = _cameras;
    for (Camera* camera : cameras) {
        camera->setScene(nullptr);
    }
}

bool Scene::init() {
    setContentSize(Director::instance()->viewSizeInPoints());
    return true;
}

std::string Scene::description() const { return "<Scene | tag = " + std::to_string(tag()) + ">"; }

const std::vector<Camera*>& Scene::cameras() {
    sortCameras();
    return _cameras;
}

void Scene::sortCameras() {
    if (!_cameraOrderDirty) {
        return;
    }
    std::stable_sort(_cameras.begin(), _cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->renderOrder() < b->renderOrder(); });
    _cameraOrderDirty = false;
}

void Scene::listCamera(Camera* camera) {
    if (std::find(_cameras.begin(), _cameras.end(), camera) == _cameras.end()) {
        _cameras.push_back(camera);
    }
    // Set for a camera already listed as well, since its render order may have changed.
    _cameraOrderDirty = true;
}

void Scene::forgetCamera(Camera* camera) {
    const auto found = std::find(_cameras.begin(), _cameras.end(), camera);
    if (found != _cameras.end()) {
        _cameras.erase(found);
    }
}

void Scene::onProjectionChanged() {
    if (_defaultCamera != nullptr) {
        _defaultCamera->initDefault();
    }
}

void Scene::render(Renderer* renderer, const Matrix4& eyeTransform, const Matrix4* eyeProjection) {
    Director* director = Director::instance();
    const Matrix4 sceneTransform = nodeToParentTransform();
    sortCameras();
    const Matrix4 eyeInverse = eyeTransform.inverted();
    // A camera may leave the scene while the scene is visited; walk a copy.
    const std::vector<Camera*> cameras = _cameras;
    for (Camera* camera : cameras) {
        if (!camera->isVisible()) {
            continue;
        }
        Camera::setVisitingCamera(camera);
        if (eyeProjection != nullptr) {
            // Multiplied with the camera's own projection P, E * P^-1 * P leaves the eye
            // projection E.
            camera->setAdditionalProjection(*eyeProjection * camera->projectionMatrix().inverted());
        }
        // Setting the same eye transform again would mark the camera moved in every frame, and
        // every sprite would then redo its visibility test.
        const Matrix4* current = camera->additionalTransform();
        if (current == nullptr || !(*current == eyeInverse)) {
            camera->setAdditionalTransform(&eyeInverse);
        }
        director->pushMatrix(MatrixStackKind::Projection);
        director->loadMatrix(MatrixStackKind::Projection, camera->viewProjectionMatrix());
        camera->apply(renderer);
        camera->clearBackground();
        visit(renderer, sceneTransform, 0);
        if (renderer != nullptr) {
            // A sprite refills its single command at every draw, so the queue has to be played
            // before the next camera's visit overwrites it.
            renderer->render();
        }
        director->popMatrix(MatrixStackKind::Projection);
    }
    Camera::setVisitingCamera(nullptr);
}

void Scene::removeAllChildren() { removeAllChildren(true); }

void Scene::removeAllChildren(bool cleanup) {
    Camera* keep = _defaultCamera;
    if (keep == nullptr) {
        Node::removeAllChildren(cleanup);
        return;
    }
    // Keeps the camera alive between its removal and the addChild below; the release balances this
    // retain.
    keep->retain();
    Node::removeAllChildren(cleanup);
    _defaultCamera = keep;
    addChild(keep);
    keep->release();
}

void Scene::removeChild(Node* child, bool cleanup) {
    if (child != nullptr && child == _defaultCamera) {
        // Cleared before the removal, which may destroy the camera and would then leave a dangling
        // pointer.
        _defaultCamera = nullptr;
        if (Camera::visitingCamera() == child) {
            Camera::setVisitingCamera(nullptr);
        }
    }
    Node::removeChild(child, cleanup);
}

}  // namespace engine
