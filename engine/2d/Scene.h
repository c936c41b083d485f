// The root of a node tree that the director runs. A scene owns a default camera and draws its
// whole tree once per visible camera, in camera order.
#pragma once

#include <vector>

#include "engine/2d/Node.h"

namespace engine {

class Camera;
class EventListenerCustom;

class Scene : public Node {
public:
    static Scene* create();
    ~Scene() override;

    // Lays the scene out over the director's view size.
    bool init() override;
    std::string description() const override;

    // Sorted by render order (stable) before it is returned. The cameras are not retained:
    // each lists itself while it is part of this running scene.
    const std::vector<Camera*>& cameras();
    // Null once the default camera has been removed from the scene.
    Camera* defaultCamera() const { return _defaultCamera; }

    // Visits the tree once per visible camera, with that camera as the visiting one, and has
    // the renderer play each camera's commands before the next camera starts.
    virtual void render(Renderer* renderer, const Matrix4& eyeTransform, const Matrix4* eyeProjection);

    // Both forms keep the default camera: it is taken out with the other children and added
    // back.
    void removeAllChildren() override;
    void removeAllChildren(bool cleanup) override;
    // Removing the default camera itself makes the scene forget it.
    void removeChild(Node* child, bool cleanup) override;

    void markCameraOrderDirty() { _cameraOrderDirty = true; }
    void listCamera(Camera* camera);
    void forgetCamera(Camera* camera);

protected:
    Scene();

private:
    void sortCameras();
    void onProjectionChanged();

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _projectionListener = nullptr;
};

}  // namespace engine
