// Node placement: the setters that mark the cached matrices stale, the matrices built from
// them, the colour and opacity cascades and the screen-point hit test.
#include <algorithm>
#include <cmath>

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"

namespace engine {

// Each flag serves one reader: _transformDirty makes nodeToParentTransform rebuild, _inverseDirty
// makes parentToNodeTransform invert again, and _transformUpdated makes applyAdditionalTransform
// redo its product. Nothing is computed here, so a run of setters costs one rebuild at the next
// read.
void Node::markPlacementChanged() {
    _inverseDirty = true;
    _transformDirty = true;
    _transformUpdated = true;
    markDrawingChanged();
}

void Node::setScaleX(float scale) {
    if (scale == _scaleX) {
        return;
    }
    _scaleX = scale;
    markPlacementChanged();
}

void Node::setScaleY(float scale) {
    if (scale == _scaleY) {
        return;
    }
    _scaleY = scale;
    markPlacementChanged();
}

void Node::setScaleZ(float scale) {
    if (scale == _scaleZ) {
        return;
    }
    _scaleZ = scale;
    markPlacementChanged();
}

void Node::setScale(float scale) {
    if (scale == _scaleX && scale == _scaleY && scale == _scaleZ) {
        return;
    }
    _scaleX = _scaleY = _scaleZ = scale;
    markPlacementChanged();
}

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX == _scaleX && scaleY == _scaleY) {
        return;
    }
    _scaleX = scaleX;
    _scaleY = scaleY;
    markPlacementChanged();
}

void Node::setPosition(const Vector2D& position) { setPosition(position.x, position.y); }

void Node::setPosition(float x, float y) {
    if (x == _position.x && y == _position.y) {
        return;
    }
    _position = Vector2D(x, y);
    markPlacementChanged();
    _usesNormalizedPosition = false;
}

void Node::position(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) { setPosition(x, _position.y); }

void Node::setPositionY(float y) { setPosition(_position.x, y); }

void Node::setPositionZ(float z) {
    if (z == _positionZ) {
        return;
    }
    _positionZ = z;
    markPlacementChanged();
}

void Node::setPosition3D(const Vector3D& position) {
    // Each part compares and marks for itself, so a change of z alone leaves x, y and the
    // normalized-position flag as they are.
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setNormalizedPosition(const Vector2D& position) {
    if (position.equals(_normalizedPosition)) {
        return;
    }
    _normalizedPosition = position;
    _usesNormalizedPosition = true;
    _normalizedPositionDirty = true;
    markPlacementChanged();
}

void Node::setSkewX(float degrees) {
    if (degrees == _skewX) {
        return;
    }
    _skewX = degrees;
    markPlacementChanged();
}

void Node::setSkewY(float degrees) {
    if (degrees == _skewY) {
        return;
    }
    _skewY = degrees;
    markPlacementChanged();
}

// The matrix build reads the anchor in points, so the setters for the anchor and for the content
// size both refresh it. A 100 x 50 node with anchor (0.5, 0.5) gets (50, 25).
void Node::updateAnchorPointInPoints() {
    _anchorPointInPoints =
        Vector2D(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
}

void Node::setAnchorPoint(const Vector2D& anchor) {
    if (anchor.equals(_anchorPoint)) {
        return;
    }
    _anchorPoint = anchor;
    updateAnchorPointInPoints();
    markPlacementChanged();
}

void Node::setContentSize(const Size& size) {
    if (size.equals(_contentSize)) {
        return;
    }
    _contentSize = size;
    updateAnchorPointInPoints();
    _contentSizeDirty = true;
    markPlacementChanged();
}

void Node::setIgnoresAnchorPoint(bool ignore) {
    if (ignore == _ignoresAnchorPoint) {
        return;
    }
    _ignoresAnchorPoint = ignore;
    markPlacementChanged();
}

void Node::setRotation(float degrees) {
    if (degrees == _rotationSkewX) {
        return;
    }
    _rotationSkewX = _rotationSkewY = degrees;
    markPlacementChanged();
    updateRotationQuat();
}

void Node::setRotationSkewX(float degrees) {
    if (degrees == _rotationSkewX) {
        return;
    }
    _rotationSkewX = degrees;
    markPlacementChanged();
    updateRotationQuat();
}

void Node::setRotationSkewY(float degrees) {
    if (degrees == _rotationSkewY) {
        return;
    }
    _rotationSkewY = degrees;
    markPlacementChanged();
    updateRotationQuat();
}

void Node::setRotation3D(const Vector3D& degrees) {
    if (degrees.x == _rotationX && degrees.y == _rotationY && degrees.z == _rotationSkewX) {
        return;
    }
    _rotationX = degrees.x;
    _rotationY = degrees.y;
    _rotationSkewX = _rotationSkewY = degrees.z;
    markPlacementChanged();
    updateRotationQuat();
}

// The z part follows the 2D rotation only while both skew components agree; otherwise the
// matrix build applies them as a skew-rotation.
void Node::updateRotationQuat() {
    // A quaternion takes half angles. z is negated because positive degrees turn clockwise here: a
    // rotation of 90 with x and y at 0 gives halfZ = -45 degrees and the quaternion (0, 0, -0.707,
    // 0.707).
    const float halfX = _rotationX * 0.5f * kDegreesToRadians;
    const float halfY = _rotationY * 0.5f * kDegreesToRadians;
    const float halfZ = _rotationSkewX == _rotationSkewY ? -_rotationSkewX * 0.5f * kDegreesToRadians : 0.0f;
    const float cX = std::cos(halfX), sX = std::sin(halfX);
    const float cY = std::cos(halfY), sY = std::sin(halfY);
    const float cZ = std::cos(halfZ), sZ = std::sin(halfZ);
    _rotationQuat = Quaternion(sX * cY * cZ - cX * sY * sZ, cX * sY * cZ + sX * cY * sZ,
                               cX * cY * sZ - sX * sY * cZ, cX * cY * cZ + sX * sY * sZ);
}

// Derives the angle fields from q and keeps q as given; calling updateRotationQuat here would only
// rebuild it from rounded angles. The z angle is negated to match that method, so (0, 0, -0.707,
// 0.707) comes back as 90 degrees.
void Node::setRotationQuat(const Quaternion& q) {
    _rotationQuat = q;
    _rotationX =
        std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRadiansToDegrees;
    // Rounding can push the sine slightly past 1, where asin returns NaN.
    const float sinY = std::clamp(2.0f * (q.w * q.y - q.z * q.x), -1.0f, 1.0f);
    _rotationY = std::asin(sinY) * kRadiansToDegrees;
    _rotationSkewX = _rotationSkewY =
        -std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) *
        kRadiansToDegrees;
    markPlacementChanged();
}

// Builds translation * rotation * scale * skew and then moves the origin by the anchor. The steps
// edit _transform in place, so their order is part of the result.
void Node::rebuildNodeToParentTransform() const {
    float x = _position.x;
    float y = _position.y;
    const float z = _positionZ;
    // With the anchor ignored, the position is that of the node's origin while it is neither
    // turned nor scaled. Size 100 x 50, anchor (0.5, 0.5), position (10, 20): the translation is
    // (60, 45), and the last step takes (50, 25) off again. Rotation and scale still work around
    // the anchor.
    if (_ignoresAnchorPoint) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    Matrix4 translation;
    Matrix4::makeTranslation(x, y, z, translation);
    Matrix4::makeRotation(_rotationQuat, _transform);

    if (_rotationSkewX != _rotationSkewY) {
        // The quaternion holds no z turn in this case, so none is applied twice. _rotationSkewY
        // turns the x axis and _rotationSkewX the y axis: X = 30 and Y = 0 alone leave the x axis
        // at (1, 0) and tilt the y axis to (0.5, 0.866).
        const float rx = -_rotationSkewX * kDegreesToRadians;
        const float ry = -_rotationSkewY * kDegreesToRadians;
        const float cx = std::cos(rx), sx = std::sin(rx);
        const float cy = std::cos(ry), sy = std::sin(ry);
        float* m = _transform.m;
        // Both rows are mixed from the old values, so these are copied before the first row is
        // overwritten.
        const float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9];
        m[0] = m0 * cy - m1 * sx;
        m[4] = m4 * cy - m5 * sx;
        m[8] = m8 * cy - m9 * sx;
        m[1] = m0 * sy + m1 * cx;
        m[5] = m4 * sy + m5 * cx;
        m[9] = m8 * sy + m9 * cx;
    }
    Matrix4::multiply(translation, _transform, _transform);

    float* m = _transform.m;
    // Scaling whole columns applies the scale along the node's own axes, before the rotation, and
    // leaves the translation alone.
    if (_scaleX != 1.0f) {
        m[0] *= _scaleX;
        m[1] *= _scaleX;
        m[2] *= _scaleX;
    }
    if (_scaleY != 1.0f) {
        m[4] *= _scaleY;
        m[5] *= _scaleY;
        m[6] *= _scaleY;
    }
    if (_scaleZ != 1.0f) {
        m[8] *= _scaleZ;
        m[9] *= _scaleZ;
        m[10] *= _scaleZ;
    }
    if (_skewX != 0.0f || _skewY != 0.0f) {
        Matrix4 skew;
        // Multiplied from the right, the skew acts on a point before scale and rotation. A _skewX
        // of 45 degrees has a tangent of 1 and moves a point at height 10 by 10 along x.
        skew.m[1] = std::tan(_skewY * kDegreesToRadians);
        skew.m[4] = std::tan(_skewX * kDegreesToRadians);
        Matrix4::multiply(_transform, skew, _transform);
    }
    // Makes the anchor land on the translation. This comes last because it uses the finished axes:
    // with scale 2, position x 100 and anchor x 50, m[12] = 100 - 2 * 50 = 0, and the anchor maps
    // to 2 * 50 + 0 = 100.
    if (_anchorPointInPoints.x != 0.0f || _anchorPointInPoints.y != 0.0f) {
        const float ax = _anchorPointInPoints.x;
        const float ay = _anchorPointInPoints.y;
        m[12] -= m[0] * ax + m[4] * ay;
        m[13] -= m[1] * ax + m[5] * ay;
        m[14] -= m[2] * ax + m[6] * ay;
    }
}

void Node::applyAdditionalTransform() const {
    if (_additionalTransform == nullptr) {
        return;
    }
    // The matrix was just rebuilt from the fields alone, so it becomes the new backup. The caller
    // may clear _transformDirty only after this step, or the old backup would be used.
    if (_transformDirty) {
        _additionalTransform->backup = _transform;
    }
    if (_transformUpdated) {
        // Starts from the backup because _transform may already contain the extra matrix; repeated
        // reads therefore do not apply it again.
        Matrix4::multiply(_additionalTransform->backup, _additionalTransform->extra, _transform);
    }
}

// Refreshes the cached matrix although the method is const. The returned reference shows later
// changes, so a caller that needs the present value has to copy it.
const Matrix4& Node::nodeToParentTransform() const {
    if (_transformDirty) {
        rebuildNodeToParentTransform();
    }
    applyAdditionalTransform();
    _additionalTransformDirty = false;
    _transformDirty = false;
    return _transform;
}

Matrix4 Node::nodeToParentTransform(const Node* ancestor) const {
    Matrix4 transform = nodeToParentTransform();
    // Parents multiply from the left, one level at a time. The ancestor's own matrix is left out,
    // which gives coordinates in its space; a null ancestor, or one not above this node, takes the
    // walk to the root.
    for (const Node* p = _parent; p != nullptr && p != ancestor; p = p->_parent) {
        Matrix4::multiply(p->nodeToParentTransform(), transform, transform);
    }
    return transform;
}

AffineTransform Node::nodeToParentAffineTransform() const {
    return AffineTransform::fromMatrix(nodeToParentTransform());
}

AffineTransform Node::nodeToParentAffineTransform(const Node* ancestor) const {
    AffineTransform transform = nodeToParentAffineTransform();
    for (const Node* p = _parent; p != nullptr && p != ancestor; p = p->_parent) {
        transform = transform.concatenated(p->nodeToParentAffineTransform());
    }
    return transform;
}

// The matrix replaces what the fields would give without changing them, and lasts until a setter
// marks the placement changed. The backup follows, so an additional transform is combined with the
// new matrix.
void Node::setNodeToParentTransform(const Matrix4& transform) {
    _transform = transform;
    _transformDirty = false;
    _inverseDirty = true;
    _transformUpdated = true;
    if (_additionalTransform != nullptr) {
        _additionalTransform->backup = transform;
    }
    markDrawingChanged();
}

const Matrix4& Node::parentToNodeTransform() const {
    if (_inverseDirty) {
        // Going through the getter brings in pending setter changes and the additional transform
        // before the inversion.
        _inverse = nodeToParentTransform().inverted();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::parentToNodeAffineTransform() const {
    return AffineTransform::fromMatrix(parentToNodeTransform());
}

Matrix4 Node::nodeToWorldTransform() const { return nodeToParentTransform(nullptr); }

AffineTransform Node::nodeToWorldAffineTransform() const { return nodeToParentAffineTransform(nullptr); }

Matrix4 Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }

AffineTransform Node::worldToNodeAffineTransform() const { return nodeToWorldAffineTransform().inverted(); }

void Node::setAdditionalTransform(const Matrix4* additional) {
    if (additional != nullptr) {
        if (_additionalTransform == nullptr) {
            _additionalTransform = std::make_unique<AdditionalTransform>();
            // If _transform is out of date at this point, the next read rebuilds it and replaces
            // the backup too.
            _additionalTransform->backup = _transform;
        }
        _additionalTransform->extra = *additional;
    } else if (_additionalTransform != nullptr) {
        // Takes the extra matrix out without a rebuild, so a matrix given to
        // setNodeToParentTransform survives.
        _transform = _additionalTransform->backup;
        _additionalTransform.reset();
    }
    _inverseDirty = true;
    _additionalTransformDirty = true;
    _transformUpdated = true;
    markDrawingChanged();
}

Matrix4 Node::transformFromParent(const Matrix4& parentTransform) const {
    return parentTransform * nodeToParentTransform();
}

Rect Node::boundingBox() const {
    return nodeToParentAffineTransform().apply(Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height));
}

void Node::setOpacity(std::uint8_t opacity) {
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The quotient is truncated: 200 under a parent at 128 gives 200 * 128 / 255 = 100.39, stored
    // as 100. Children receive this displayed value, so the factors multiply down the tree.
    _displayedOpacity = static_cast<std::uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    markDrawingChanged();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == _cascadeOpacityEnabled) {
        return;
    }
    _cascadeOpacityEnabled = enabled;
    if (enabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity() {
    // 255 is the neutral factor, used for a root and under a parent that does not cascade.
    std::uint8_t parentOpacity = 255;
    if (_parent != nullptr && _parent->isCascadeOpacityEnabled()) {
        parentOpacity = _parent->displayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    // With the flag off, updateDisplayedOpacity no longer reaches the children, so they are put
    // back to their own opacity once here.
    for (Node* child : _children) {
        child->updateDisplayedOpacity(255);
    }
}

void Node::setColor(const ColorRGB8& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const ColorRGB8& parentColor) {
    // Each channel is scaled by the parent's, with 255 as neutral: 100 under 128 gives 50.
    _displayedColor.r = static_cast<std::uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<std::uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<std::uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    markDrawingChanged();
    if (_cascadeColorEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedColor(_displayedColor);
        }
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == _cascadeColorEnabled) {
        return;
    }
    _cascadeColorEnabled = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor() {
    ColorRGB8 parentColor = ColorRGB8::WHITE;
    if (_parent != nullptr && _parent->isCascadeColorEnabled()) {
        parentColor = _parent->displayedColor();
    }
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    // White as the parent colour removes the tint that the cascade had left in the children.
    for (Node* child : _children) {
        child->updateDisplayedColor(ColorRGB8::WHITE);
    }
}

bool Node::isScreenPointInRect(const Vector2D& point, const Camera* camera, const Matrix4& worldToNode,
                               const Rect& rect, Vector3D* hit) {
    if (camera == nullptr || rect.size.width <= 0.0f || rect.size.height <= 0.0f) {
        return false;
    }
    // A singular world-to-node matrix squashes the whole ray onto a line or a point, which
    // could land on the rectangle by accident.
    Matrix4 probe = worldToNode;
    if (!probe.invert()) {
        return false;
    }
    // The screen point becomes a ray from depth -1 to depth 1, moved into the node's space, where
    // the rectangle lies in the plane z = 0.
    Vector3D nearPoint = camera->unprojectToWorld(Vector3D(point.x, point.y, -1.0f));
    Vector3D farPoint = camera->unprojectToWorld(Vector3D(point.x, point.y, 1.0f));
    worldToNode.transformPoint(nearPoint);
    worldToNode.transformPoint(farPoint);
    const Vector3D direction = farPoint - nearPoint;

    const Vector3D p0(rect.origin.x, rect.origin.y, 0.0f);
    const Vector3D p1(rect.origin.x + rect.size.width, rect.origin.y, 0.0f);
    const Vector3D p2(rect.origin.x, rect.origin.y + rect.size.height, 0.0f);
    Vector3D normal;
    Vector3D::cross(p1 - p0, p2 - p0, normal);
    const float denominator = Vector3D::dot(normal, direction);
    if (denominator == 0.0f) {
        return false;
    }
    // For a 100 x 50 rectangle the normal is (0, 0, 5000). A ray from z = 10 to z = -10 gives t =
    // -50000 / -100000 = 0.5, halfway along it.
    const float t = (Vector3D::dot(normal, p0) - Vector3D::dot(normal, nearPoint)) / denominator;
    const Vector3D hitPoint = nearPoint + direction * t;
    // The hit is written even when it lies outside the rectangle; the earlier returns leave it
    // untouched.
    if (hit != nullptr) {
        *hit = hitPoint;
    }
    return rect.containsPoint(Vector2D(hitPoint.x, hitPoint.y));
}

}  // namespace engine
