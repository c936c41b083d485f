#include "engine/2d/Scene.h"

#include <algorithm>

#include "engine/2d/Camera.h"
#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new Scene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

Scene::Scene() {
    _defaultCamera = Camera::create();
    addChild(_defaultCamera);
    Camera::setVisitingCamera(nullptr);
}

// The cameras are released with the children after this body; they must not reach back into
// a camera list that is already gone.
Scene::~Scene() {
    for (Camera* camera : _cameras) {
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
    _cameraOrderDirty = true;
}

void Scene::forgetCamera(Camera* camera) {
    const auto found = std::find(_cameras.begin(), _cameras.end(), camera);
    if (found != _cameras.end()) {
        _cameras.erase(found);
    }
}

void Scene::render(Renderer* renderer, const Matrix4&, const Matrix4*) {
    sortCameras();
    const Matrix4 sceneTransform = Matrix4::IDENTITY;
    for (std::size_t index = 0; index < _cameras.size(); ++index) {
        Camera* camera = _cameras[index];
        if (!camera->isVisible()) {
            continue;
        }
        Camera::setVisitingCamera(camera);
        Director* director = Director::instance();
        director->pushMatrix(MatrixStackKind::Projection);
        camera->apply(renderer);
        visit(renderer, sceneTransform, 0);
        if (renderer != nullptr) {
            renderer->render();
        }
        director->popMatrix(MatrixStackKind::Projection);
    }
    Camera::setVisitingCamera(nullptr);
}

void Scene::removeAllChildren() {
    Camera* keep = _defaultCamera;
    keep->retain();
    Node::removeAllChildren(true);
    addChild(keep);
    keep->release();
}

}  // namespace engine
