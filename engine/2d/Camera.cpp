/*
 * Builds a camera's projection from the director's view size and derives the matrices that convert
 * between world and screen. initDefault sets the projection and places the camera as a node;
 * viewMatrix later inverts that node's world matrix, and viewProjectionMatrix combines the two,
 * recomputing only behind a dirty flag. Membership in a scene's camera list goes through setScene:
 * onEnter joins the list and onExit leaves it, while setDepth tells the scene that its order is
 * stale.
 */
#include "engine/2d/Camera.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {

constexpr float kOrthographicNear = -1024.0f;
constexpr float kOrthographicFar = 1024.0f;
constexpr float kPerspectiveFieldOfView = 60.0f;
constexpr float kPerspectiveNear = 10.0f;

}  // namespace

Camera* Camera::create() {
    auto* camera = new Camera();
    camera->initDefault();
    camera->autorelease();
    // The depth field starts at -1, so this is a real change: renderOrder() goes from 0x7EFF to
    // 0x7F00.
    camera->setDepth(0);
    return camera;
}

// Both the scene's list and the visiting pointer are cleared here, or they would go on pointing at
// a destroyed camera.
Camera::~Camera() {
    if (_scene != nullptr) {
        _scene->forgetCamera(this);
    }
    if (s_visitingCamera == this) {
        setVisitingCamera(nullptr);
    }
}

// The pointer is held twice, here and in RenderCamera, and the two must change together.
void Camera::setVisitingCamera(Camera* camera) {
    s_visitingCamera = camera;
    RenderCamera::setVisiting(camera);
}

Camera* Camera::defaultCamera() { return defaultCamera(*Director::instance()); }

Camera* Camera::defaultCamera(const Director& director) {
    Scene* scene = director.runningScene();
    return scene != nullptr ? scene->defaultCamera() : nullptr;
}

std::string Camera::description() const { return "<Camera | Tag = " + std::to_string(tag()) + ">"; }

bool Camera::initDefault() {
    Director* director = Director::instance();
    const Size size = director->viewSizeInPoints();
    // An empty view still returns true; leaving here also keeps w / h below from dividing by zero.
    if (size.width <= 0.0f || size.height <= 0.0f) {
        return true;
    }
    const float w = size.width;
    const float h = size.height;
    switch (director->projection()) {
        case Projection::Projection2D:
            _zoomX = w;
            _zoomY = h;
            _nearPlane = kOrthographicNear;
            _farPlane = kOrthographicFar;
            Matrix4::makeOrthographic(0.0f, w, 0.0f, h, kOrthographicNear, kOrthographicFar, _projection);
            _viewProjectionDirty = true;
            _frustumDirty = true;
            _type = CameraType::Orthographic;
            setPosition3D(Vector3D(0.0f, 0.0f, 0.0f));
            setRotation3D(Vector3D(0.0f, 0.0f, 0.0f));
            break;
        case Projection::Projection3D: {
            const float zEye = director->eyeDistance();
            _fieldOfView = kPerspectiveFieldOfView;
            _aspectRatio = w / h;
            _nearPlane = kPerspectiveNear;
            // The far plane lies half a view height beyond the z = 0 plane the camera faces: with
            // zEye 500 and h 600 it is at 800.
            _farPlane = zEye + h * 0.5f;
            Matrix4::makePerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, _projection);
            _viewProjectionDirty = true;
            _frustumDirty = true;
            _type = CameraType::Perspective;
            // The position has to be set before lookAt, which takes its direction from
            // position3D().
            setPosition3D(Vector3D(w * 0.5f, h * 0.5f, zEye));
            lookAt(Vector3D(w * 0.5f, h * 0.5f, 0.0f), Vector3D(0.0f, 1.0f, 0.0f));
            break;
        }
        case Projection::ProjectionCustom:
            break;
    }
    return true;
}

// Builds a right-handed set of axes with z pointing from the target back to the camera, since a
// camera looks along its own -z. The target is in the same space as position3D(), must differ from
// it, and up must not be parallel to the line between them, or the cross product has no direction.
void Camera::lookAt(const Vector3D& target, const Vector3D& up) {
    const Vector3D u = up.normalized();
    const Vector3D z = (position3D() - target).normalized();
    Vector3D x;
    Vector3D::cross(u, z, x);
    x.normalize();
    Vector3D y;
    Vector3D::cross(z, x, y);
    y.normalize();
    // The quaternion of the rotation whose columns are x, y and z.
    const float trace = x.x + y.y + z.z + 1.0f;
    Quaternion q;
    // This sum is four times the square of the quaternion's w. Unrotated axes give 4, so s is 0.25
    // and q is (0, 0, 0, 1). Near zero, as after a half turn, dividing by its root would be
    // unstable, so the other branches start from the largest diagonal element instead: a half turn
    // about y takes the y.y branch and gives (0, 1, 0, 0).
    if (trace > 1e-6f) {
        const float s = 0.5f / std::sqrt(trace);
        q = Quaternion((y.z - z.y) * s, (z.x - x.z) * s, (x.y - y.x) * s, 0.25f / s);
    } else if (x.x > y.y && x.x > z.z) {
        const float s = 0.5f / std::sqrt(1.0f + x.x - y.y - z.z);
        q = Quaternion(0.25f / s, (y.x + x.y) * s, (z.x + x.z) * s, (y.z - z.y) * s);
    } else if (y.y > z.z) {
        const float s = 0.5f / std::sqrt(1.0f + y.y - x.x - z.z);
        q = Quaternion((y.x + x.y) * s, 0.25f / s, (z.y + y.z) * s, (z.x - x.z) * s);
    } else {
        const float s = 0.5f / std::sqrt(1.0f + z.z - x.x - y.y);
        q = Quaternion((z.x + x.z) * s, (z.y + y.z) * s, 0.25f / s, (x.y - y.x) * s);
    }
    q.normalize();
    setRotationQuat(q);
}

const Matrix4& Camera::viewMatrix() const {
    const Matrix4 world = nodeToWorldTransform();
    // The world matrix is fetched on each call, but the inversion runs only when it differs from
    // the one last inverted.
    if (!(world == _viewInverse)) {
        _viewInverse = world;
        _view = world.inverted();
        _viewProjectionDirty = true;
        _frustumDirty = true;
    }
    return _view;
}

const Matrix4& Camera::viewProjectionMatrix() const {
    // Called for its side effect: it refreshes _view and raises the dirty flag tested next if the
    // camera has moved.
    viewMatrix();
    if (_viewProjectionDirty) {
        Matrix4::multiply(_projection, _view, _viewProjection);
        _viewProjectionDirty = false;
    }
    return _viewProjection;
}

void Camera::setAdditionalProjection(const Matrix4& matrix) {
    // The result replaces the projection, so calls accumulate: passing the same matrix twice
    // applies it twice.
    Matrix4::multiply(matrix, _projection, _projection);
    _viewProjectionDirty = true;
    viewProjectionMatrix();
}

void Camera::apply(Renderer* renderer) const {
    if (renderer != nullptr) {
        renderer->setViewport(s_defaultViewport.x, s_defaultViewport.y,
                              static_cast<int>(s_defaultViewport.width),
                              static_cast<int>(s_defaultViewport.height));
    }
}

Vector3D Camera::unprojectToWorld(const Vector3D& point) const {
    const Size size = Director::instance()->viewSizeInPoints();
    // Each axis goes through v * 2 - 1: on a view 800 wide, x 400 becomes 0 and x 800 becomes 1.
    const Vector4D normalized(point.x / size.width * 2.0f - 1.0f, point.y / size.height * 2.0f - 1.0f,
                              point.z * 2.0f - 1.0f, 1.0f);
    Vector4D v = viewProjectionMatrix().inverted().transform(normalized);
    if (v.w != 0.0f) {
        v.x /= v.w;
        v.y /= v.w;
        v.z /= v.w;
    }
    return Vector3D(v.x, v.y, v.z);
}

Vector2D Camera::projectToScreen(const Vector3D& point) const {
    const Size size = Director::instance()->viewSizeInPoints();
    const Vector4D v = viewProjectionMatrix().transform(Vector4D(point.x, point.y, point.z, 1.0f));
    return Vector2D((v.x / v.w + 1.0f) * 0.5f * size.width, (v.y / v.w + 1.0f) * 0.5f * size.height);
}

// Transforms only the translation of the given matrix and negates the view-space z, so larger
// values lie farther in front. For an unrotated camera at z 500 and a node at z 100 the result is
// -(100 - 500) = 400.
float Camera::depthInView(const Matrix4& transform) const {
    const Matrix4 view = nodeToWorldTransform().inverted();
    const float* v = view.m;
    const float* t = transform.m;
    return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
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
    // The old scene drops the camera before the new one lists it, so it is not left in two lists.
    if (_scene != nullptr) {
        _scene->forgetCamera(this);
    }
    _scene = scene;
    if (_scene != nullptr) {
        _scene->listCamera(this);
    }
}

void Camera::onEnter() {
    // A scene assigned earlier through setScene is kept; otherwise the camera joins the scene it
    // is found in.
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

void Camera::visit(Renderer* renderer, const Matrix4& parentTransform, std::uint32_t parentFlags) {
    // Read before Node::visit, so it records the state the visit started with.
    _viewProjectionUpdated = isTransformUpdated();
    Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace engine
