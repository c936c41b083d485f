// The drawable surface as the engine sees it, independent of the windowing library: the
// mapping from the window's frame (pixels) to the design resolution the scene is laid out in,
// viewport and scissor conversion, and the bookkeeping that turns platform touch reports
// into touches and touch events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/FrameDemand.h"
#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace engine {

class Renderer;
class Scene;

enum class ResolutionPolicy : std::int32_t {
    Stretch = 0,
    Cover = 1,
    Contain = 2,
    FitHeight = 3,
    FitWidth = 4,
    Unset = 5,
};

// The framebuffer the window asks for; set before the window is created.
struct ContextAttributes {
    std::int32_t redBits = 8;
    std::int32_t greenBits = 8;
    std::int32_t blueBits = 8;
    std::int32_t alphaBits = 8;
    std::int32_t depthBits = 24;
    std::int32_t stencilBits = 8;
    std::int32_t multisamplingCount = 0;
};

// Platform touch ids are pointer-sized integers.
using PlatformTouchId = std::intptr_t;

class GLView : public Ref {
public:
    static constexpr int kMaxTouches = 15;

    ~GLView() override = default;

    virtual void shutDown() = 0;
    virtual bool isContextReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setTextInputActive(bool active) = 0;
    virtual bool shouldClose() { return false; }
    virtual void pollEvents() {}
    // Blocks until a window event arrives, wakeUp() is called or the timeout passes, and
    // dispatches what arrived; a timeout of kNoFrameDue waits without a deadline.
    virtual void waitEvents(double timeoutSeconds) = 0;
    // Ends a waitEvents in progress or the next one to begin. Safe from any thread.
    virtual void wakeUp() = 0;

    // Every window event (input, resize, focus, expose, drop) asks for a frame until the
    // director has drawn one.
    void noteWindowEvent() { _windowEvents.request(); }
    void clearWindowEvents() { _windowEvents.clear(); }
    const FrameDemandSource& windowEvents() const { return _windowEvents; }

    virtual Size frameSize() const { return _frameSize; }
    // Takes the frame size as the design resolution too while none is set.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoom(float) {}
    virtual float frameZoom() const { return 1.0f; }
    virtual void setCursorVisible(bool) {}
    virtual int pixelRatio() const { return 1; }
    virtual bool setContentScale(float) { return false; }
    virtual float contentScale() const { return 1.0f; }
    virtual bool isHighDensity() const { return false; }

    // The part of the design space that the frame shows (all of it except under Cover).
    virtual Size visibleSize() const;
    virtual Vector2D visibleOrigin() const;
    virtual Rect visibleRect() const { return Rect(visibleOrigin(), visibleSize()); }
    virtual Rect safeAreaRect() const { return visibleRect(); }

    // A zero width or height changes nothing.
    virtual void setDesignResolution(float width, float height, ResolutionPolicy policy);
    virtual const Size& designResolution() const { return _designResolution; }

    // Rectangles in design units become frame units for the default viewport and the
    // renderer's scissor.
    virtual void setViewportInPoints(float x, float y, float width, float height);
    virtual void setScissorInPoints(float x, float y, float width, float height);
    virtual bool isScissorEnabled() const;
    virtual Rect scissorRect() const;

    virtual void setViewName(const std::string& name) { _viewName = name; }
    const std::string& viewName() const { return _viewName; }

    // Platform touch reports: parallel arrays of `count` ids and positions in frame units,
    // origin top-left. Each call dispatches at most one touch event.
    virtual void touchesBegan(int count, const PlatformTouchId ids[], const float xs[], const float ys[]);
    virtual void touchesMoved(int count, const PlatformTouchId ids[], const float xs[], const float ys[],
                              const float forces[], const float maxForces[]);
    virtual void touchesMoved(int count, const PlatformTouchId ids[], const float xs[], const float ys[]);
    virtual void touchesEnded(int count, const PlatformTouchId ids[], const float xs[], const float ys[]);
    virtual void touchesCancelled(int count, const PlatformTouchId ids[], const float xs[], const float ys[]);

    virtual void setIcon(const std::string&) {}
    virtual void setIcons(const std::vector<std::string>&) {}
    virtual void setDefaultIcon() {}

    virtual void* nativeWindow() = 0;

    // Has the scene draw itself once per camera, with no eye transform or projection.
    void renderScene(Scene* scene, Renderer* renderer);

    const Rect& viewportRect() const { return _viewportRect; }
    float scaleX() const { return _scaleX; }
    float scaleY() const { return _scaleY; }
    ResolutionPolicy resolutionPolicy() const { return _resolutionPolicy; }
    void updateDesignResolution();

    static void setContextAttributes(const ContextAttributes& attributes);
    static const ContextAttributes& contextAttributes();

protected:
    GLView() = default;

private:
    void endTouches(int count, const PlatformTouchId ids[], const float xs[], const float ys[],
                    bool cancelled);
    Vector2D touchPoint(float x, float y) const;

    FrameRequest _windowEvents;
    Size _frameSize;
    Size _designResolution;
    Rect _viewportRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::Unset;
};

}  // namespace engine
