/*
 * Maps between the window frame and the design resolution, and turns platform touch reports into
 * Touch objects and events. updateDesignResolution derives the scales and the centred viewport
 * rectangle from frame size, design size and policy; the viewport, scissor and touch conversions
 * all read those values, so it must run after a size changes. Touches live in process-wide tables
 * shared by every view: touchesBegan fills a slot, touchesMoved updates it, and endTouches empties
 * it and gives up the reference once the event is out.
 */
#include "engine/platform/GLView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {

// One copy for the process, not one per view.
ContextAttributes sharedContextAttributes;

// One touch table for the whole process: each entry owns one reference to its touch.
std::array<Touch*, GLView::kMaxTouches> touchTable{};
// Bit i is set while touchTable[i] is taken; the 15 slots fit well within 32 bits. The bits, the
// table and touchIdToIndex must change together.
std::uint32_t usedIndexBits = 0;
std::map<PlatformTouchId, int> touchIdToIndex;

// Takes the lowest free slot and marks it used before returning. With bits 1011 set, slot 2 is the
// first gap: the bits become 1111 and 2 is returned. When every slot is taken the result is -1.
int takeFreeTouchIndex() {
    for (int index = 0; index < GLView::kMaxTouches; ++index) {
        const std::uint32_t bit = 1u << index;
        if ((usedIndexBits & bit) == 0) {
            usedIndexBits |= bit;
            return index;
        }
    }
    return -1;
}

// The event lives on this stack frame, so a listener must not keep its address.
void dispatchTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches) {
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    Director::instance()->eventDispatcher()->dispatchEvent(&event);
}

Renderer* directorRenderer() { return Director::instance()->renderer(); }

}  // namespace

void GLView::setContextAttributes(const ContextAttributes& attributes) {
    sharedContextAttributes = attributes;
}

const ContextAttributes& GLView::contextAttributes() { return sharedContextAttributes; }

// Stores the size but leaves scales and viewport as they were; setDesignResolution or
// updateDesignResolution must follow for them to fit the new frame.
void GLView::setFrameSize(float width, float height) {
    _frameSize = Size(width, height);
    if (_designResolution.equals(Size::ZERO)) {
        _designResolution = _frameSize;
    }
}

// Under Cover part of the design is cut off. With a frame of 1000 x 500 and a design of 400 x 300
// the scale is 2.5, so 400 x 200 design units are visible.
Size GLView::visibleSize() const {
    if (_resolutionPolicy == ResolutionPolicy::Cover) {
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    }
    return _designResolution;
}

// The cut is split evenly between both sides: with 200 of 300 units visible in height, the
// origin's y is 50.
Vector2D GLView::visibleOrigin() const {
    if (_resolutionPolicy == ResolutionPolicy::Cover) {
        return Vector2D((_designResolution.width - _frameSize.width / _scaleX) / 2.0f,
                        (_designResolution.height - _frameSize.height / _scaleY) / 2.0f);
    }
    return Vector2D::ZERO;
}

void GLView::setDesignResolution(float width, float height, ResolutionPolicy policy) {
    // Zero would end up as a divisor in the scales, so the old resolution and policy stay.
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    _designResolution = Size(width, height);
    _resolutionPolicy = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    // Until both sizes are known there is nothing to divide, and the earlier scales and viewport
    // remain.
    if (_frameSize.width <= 0.0f || _frameSize.height <= 0.0f || _designResolution.width <= 0.0f ||
        _designResolution.height <= 0.0f) {
        return;
    }
    _scaleX = _frameSize.width / _designResolution.width;
    _scaleY = _frameSize.height / _designResolution.height;
    switch (_resolutionPolicy) {
        case ResolutionPolicy::Cover:
            // The larger scale fills the frame and lets one axis overflow. Frame 1000 x 500 over
            // design 400 x 300 gives 2.5 and 1.67, so 2.5 is used and the viewport is 1000 x 750.
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::Contain:
            // The smaller scale keeps the whole design in the frame and leaves bars on one axis.
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::FitHeight:
            _scaleX = _scaleY;
            // The design width itself is replaced, rounded up to whole units so that the frame is
            // covered. A 1025 x 640 frame with design height 320 has scale 2, and 512.5 becomes
            // 513.
            _designResolution.width = std::ceil(_frameSize.width / _scaleX);
            break;
        case ResolutionPolicy::FitWidth:
            _scaleY = _scaleX;
            _designResolution.height = std::ceil(_frameSize.height / _scaleY);
            break;
        case ResolutionPolicy::Stretch:
        case ResolutionPolicy::Unset:
            break;
    }
    const float viewportWidth = _designResolution.width * _scaleX;
    const float viewportHeight = _designResolution.height * _scaleY;
    // Centres the viewport. Where it is larger than the frame the origin is negative: a height of
    // 750 in a frame of 500 starts at -125.
    _viewportRect = Rect((_frameSize.width - viewportWidth) / 2.0f,
                         (_frameSize.height - viewportHeight) / 2.0f, viewportWidth, viewportHeight);
    Director::instance()->updateViewSizeInPoints(_designResolution);
}

// Scales first and then adds the viewport origin, which is already in frame units. The casts cut
// off fractions.
void GLView::setViewportInPoints(float x, float y, float width, float height) {
    Camera::setDefaultViewport(Camera::Viewport{
        static_cast<int>(x * _scaleX + _viewportRect.origin.x),
        static_cast<int>(y * _scaleY + _viewportRect.origin.y),
        static_cast<unsigned>(width * _scaleX),
        static_cast<unsigned>(height * _scaleY),
    });
}

void GLView::setScissorInPoints(float x, float y, float width, float height) {
    if (Renderer* renderer = directorRenderer()) {
        // The casts to integer and back cut the rectangle to whole units, as for the viewport.
        renderer->setScissorRect(static_cast<float>(static_cast<int>(x * _scaleX + _viewportRect.origin.x)),
                                 static_cast<float>(static_cast<int>(y * _scaleY + _viewportRect.origin.y)),
                                 static_cast<float>(static_cast<unsigned>(width * _scaleX)),
                                 static_cast<float>(static_cast<unsigned>(height * _scaleY)));
    }
}

bool GLView::isScissorEnabled() const {
    const Renderer* renderer = directorRenderer();
    return renderer != nullptr && renderer->scissorEnabled();
}

// Undoes setScissorInPoints, except for the fractions that were cut off there.
Rect GLView::scissorRect() const {
    const Renderer* renderer = directorRenderer();
    if (renderer == nullptr) {
        return Rect::ZERO;
    }
    const Rect r = renderer->scissorRect();
    return Rect((r.origin.x - _viewportRect.origin.x) / _scaleX,
                (r.origin.y - _viewportRect.origin.y) / _scaleY, r.size.width / _scaleX,
                r.size.height / _scaleY);
}

void GLView::renderScene(Scene* scene, Renderer* renderer) {
    if (scene != nullptr) {
        scene->render(renderer, Matrix4::IDENTITY, nullptr);
    }
}

// Takes off the viewport origin, then the scale: with origin x 100 and scale 2, a frame x of 300
// becomes 100. The y axis is not flipped.
Vector2D GLView::touchPoint(float x, float y) const {
    return Vector2D((x - _viewportRect.origin.x) / _scaleX, (y - _viewportRect.origin.y) / _scaleY);
}

void GLView::touchesBegan(int count, const PlatformTouchId ids[], const float xs[], const float ys[]) {
    std::vector<Touch*> began;
    for (int i = 0; i < count; ++i) {
        // A second begin for an id that is still down is ignored, so its slot and its reference
        // are not lost.
        if (touchIdToIndex.contains(ids[i])) {
            continue;
        }
        const int index = takeFreeTouchIndex();
        // With no slot left the touch is never entered in the map, and its later moves and its end
        // are ignored as unknown.
        if (index < 0) {
            continue;
        }
        auto* touch = new Touch();
        // The table takes over the reference that new created; endTouches gives it up.
        touchTable[static_cast<std::size_t>(index)] = touch;
        const Vector2D point = touchPoint(xs[i], ys[i]);
        touch->update(index, point.x, point.y, 0.0f, 0.0f);
        touchIdToIndex[ids[i]] = index;
        began.push_back(touch);
    }
    if (!began.empty()) {
        dispatchTouches(EventTouch::EventCode::Began, began);
    }
}

void GLView::touchesMoved(int count, const PlatformTouchId ids[], const float xs[], const float ys[],
                          const float forces[], const float maxForces[]) {
    std::vector<Touch*> moved;
    for (int i = 0; i < count; ++i) {
        const auto found = touchIdToIndex.find(ids[i]);
        if (found == touchIdToIndex.end()) {
            continue;
        }
        Touch* touch = touchTable[static_cast<std::size_t>(found->second)];
        if (touch == nullptr) {
            return;
        }
        const Vector2D point = touchPoint(xs[i], ys[i]);
        // The short overload passes null arrays, which count as zero force.
        touch->update(found->second, point.x, point.y, forces != nullptr ? forces[i] : 0.0f,
                      maxForces != nullptr ? maxForces[i] : 0.0f);
        moved.push_back(touch);
    }
    if (!moved.empty()) {
        dispatchTouches(EventTouch::EventCode::Moved, moved);
    }
}

void GLView::touchesMoved(int count, const PlatformTouchId ids[], const float xs[], const float ys[]) {
    touchesMoved(count, ids, xs, ys, nullptr, nullptr);
}

void GLView::touchesEnded(int count, const PlatformTouchId ids[], const float xs[], const float ys[]) {
    endTouches(count, ids, xs, ys, false);
}

void GLView::touchesCancelled(int count, const PlatformTouchId ids[], const float xs[], const float ys[]) {
    endTouches(count, ids, xs, ys, true);
}

void GLView::endTouches(int count, const PlatformTouchId ids[], const float xs[], const float ys[],
                        bool cancelled) {
    std::vector<Touch*> ended;
    for (int i = 0; i < count; ++i) {
        const auto found = touchIdToIndex.find(ids[i]);
        if (found == touchIdToIndex.end()) {
            continue;
        }
        // The index is copied out because the map entry is erased further down.
        const int index = found->second;
        Touch* touch = touchTable[static_cast<std::size_t>(index)];
        if (touch == nullptr) {
            // The touches already taken out of the table are not reported, but their
            // references must still go.
            for (Touch* taken : ended) {
                taken->release();
            }
            return;
        }
        const Vector2D point = touchPoint(xs[i], ys[i]);
        touch->update(index, point.x, point.y, 0.0f, 0.0f);
        ended.push_back(touch);
        // The slot, its bit and the id are freed before the event goes out, so a listener that
        // starts a touch finds them available. The touch itself stays alive through ended.
        touchTable[static_cast<std::size_t>(index)] = nullptr;
        usedIndexBits &= ~(1u << index);
        touchIdToIndex.erase(found);
    }
    if (ended.empty()) {
        return;
    }
    dispatchTouches(cancelled ? EventTouch::EventCode::Cancelled : EventTouch::EventCode::Ended, ended);
    // Released only after the dispatch, because the event's listeners still use these pointers.
    for (Touch* touch : ended) {
        touch->release();
    }
}

}  // namespace engine
