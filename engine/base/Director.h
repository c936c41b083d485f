// The engine's process-wide coordinator: owns the scheduler, the event dispatcher and the
// renderer, holds the view and the scenes, keeps the matrix stacks and runs one frame of the
// engine each time the application's run loop asks for one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/FrameDemand.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector.h"
#include "engine/renderer/DirectorGraphics.h"

namespace engine {

class ActionManager;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class MonotonicClock;
class Scene;
class Scheduler;
class TextureCache;
class VisibleArea;

enum class Projection : std::int32_t {
    Projection2D = 0,
    Projection3D = 1,
    ProjectionCustom = 2,
};

enum class MatrixStackKind : std::int32_t {
    ModelView = 0,
    Projection = 1,
    Texture = 2,
};

// What a director is built with. The defaults are the system's monotonic clock and the
// renderer over the GPU backend.
struct DirectorServices {
    const MonotonicClock* clock = nullptr;
    std::function<std::unique_ptr<DirectorGraphics>()> makeGraphics;

    static DirectorServices standard();
};

class Director : public Ref {
public:
    // The nine events the director dispatches through its own event dispatcher, in the
    // order they are created.
    enum class EventKind : std::size_t {
        BeforeSetNextScene,
        AfterSetNextScene,
        AfterDraw,
        BeforeDraw,
        AfterVisit,
        BeforeUpdate,
        AfterUpdate,
        ProjectionChanged,
        Reset,
        Count,
    };
    static const char* eventName(EventKind kind);

    // Creates and initialises the director with the standard services on the first call.
    static Director* instance();
    // The director if one exists, without creating one.
    static Director* existingInstance();
    // Creates the director with the given services unless one exists; returns the director.
    static Director* createInstance(DirectorServices services);
    // Releases the director without a shutdown frame (its destruction clears the singleton).
    static void destroyInstance();

    ~Director() override;

    virtual void setFrameInterval(float seconds);
    virtual void startLoop();
    void stopLoop() { _stopped = true; }

    // One iteration of the engine loop; after requestShutdown() the next call tears the
    // engine down and releases the director.
    void runFrame();
    void requestShutdown() { _shutdownRequested = true; }

    // Frames on demand: the run loop draws a frame only when this answers 0 and otherwise
    // waits for window events until the answer's deadline (seconds from now). A frame is due
    // for window events, a pending scene or shutdown, the statistics overlay, requestFrame(),
    // and, while not paused, running actions, the scheduler's callbacks and timers and its
    // main-thread queue.
    double secondsUntilFrameDue() const;
    // The picture changed outside of what the sources above know about, e.g. a node was
    // marked dirty, added, removed or reordered: the next pass draws a frame.
    void requestFrame() { _frameRequest.request(); }
    // Draws every frame interval whatever happens, as a game loop would; off by default.
    void setContinuousFrames(bool continuous) { _continuousFrames = continuous; }
    bool isContinuousFrames() const { return _continuousFrames; }
    // The run loop found no frame due and waits for events. The next frame gives update
    // callbacks and actions one frame interval rather than the length of the rest, while
    // timers count the real time and so fire at their deadlines.
    void noteRest() { _restedSinceLastFrame = true; }

    // Makes the scene the first scene; it becomes current at the next frame.
    void runWithScene(Scene* scene);

    void pause();
    void resume();
    bool isPaused() const { return _paused; }

    void setView(GLView* view);
    GLView* view() const { return _view; }

    void setProjection(Projection projection);
    Projection projection() const { return _projection; }
    void setViewport();

    void setContentScale(float scale);
    float contentScale() const { return _contentScale; }

    const Size& viewSizeInPoints() const { return _viewSizeInPoints; }
    Size viewSizeInPixels() const;
    Size visibleSize() const;
    Vector2D visibleOrigin() const;
    float eyeDistance() const;
    // Called by the view when its design resolution changes: takes it as the size in points
    // and re-applies the projection.
    void updateViewSizeInPoints(const Size& designResolution);

    // From view coordinates (origin top-left, y down, design units) to scene coordinates.
    Vector2D toSceneCoordinates(const Vector2D& screenPoint) const;

    const Matrix4& topMatrix(MatrixStackKind kind) const;
    void loadMatrix(MatrixStackKind kind, const Matrix4& matrix);
    void pushMatrix(MatrixStackKind kind);
    void popMatrix(MatrixStackKind kind);
    void resetMatrixStacks();
    Matrix4 clipTransform() const;
    // Changes whenever the top of the projection stack may have changed, and is never repeated
    // in the process (not even by another director), so a user that wrote the projection into
    // a uniform can tell whether it still holds the current one.
    std::uint64_t projectionGeneration() const { return _projectionGeneration; }

    Scheduler* scheduler() const { return _scheduler; }
    ActionManager* actionManager() const { return _actionManager; }
    TextureCache* textureCache() const { return _textureCache; }
    EventDispatcher* eventDispatcher() const { return _eventDispatcher; }
    Renderer* renderer() const { return _graphics->renderer(); }
    Scene* runningScene() const { return _runningScene; }

    float deltaTime() const { return _deltaTime; }
    float timerDeltaTime() const { return _timerDeltaTime; }
    float frameInterval() const { return _frameInterval; }
    std::uint32_t totalFrames() const { return _totalFrames; }
    bool isStopped() const { return _stopped; }
    bool isDisplayStats() const { return _displayStats; }
    // The frame statistics overlay: frame rate, draw calls and vertices in the lower-left
    // corner. While it is on, every pass draws a frame.
    void setDisplayStats(bool display);
    LabelAtlas* statsRateLabel() const { return _fpsLabel; }
    LabelAtlas* statsBatchesLabel() const { return _batchesLabel; }
    LabelAtlas* statsVerticesLabel() const { return _verticesLabel; }

private:
    explicit Director(DirectorServices services);
    void init();
    void applyConfiguration();
    void connectFileUtilsToScheduler();

    void renderFrame();
    void createStatsLabels();
    void releaseStatsLabels();
    void drawStats();
    void updateSecondsPerFrame();
    void calculateDeltaTime();
    void installNextScene();
    void reset();
    void releaseTextureCache();
    void dispatchDirectorEvent(EventKind kind);
    std::int64_t now() const;
    void connectMainThreadQueueToView();

    std::vector<Matrix4>& stack(MatrixStackKind kind);
    void noteMatrixChange(MatrixStackKind kind);
    const std::vector<Matrix4>& stack(MatrixStackKind kind) const;

    DirectorServices _services;
    bool _shutdownRequested = false;
    std::vector<Matrix4> _modelViewStack;
    std::vector<Matrix4> _textureStack;
    std::vector<Matrix4> _projectionStack;
    std::uint64_t _projectionGeneration = 0;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    TextureCache* _textureCache = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    std::array<EventCustom*, static_cast<std::size_t>(EventKind::Count)> _events{};
    float _deltaTime = 0.0f;
    float _timerDeltaTime = 0.0f;
    GLView* _view = nullptr;
    float _frameInterval = 1.0f / 60.0f;
    float _savedFrameInterval = 1.0f / 60.0f;
    bool _displayStats = false;
    float _accumulatedTime = 0.0f;
    LabelAtlas* _fpsLabel = nullptr;
    LabelAtlas* _batchesLabel = nullptr;
    LabelAtlas* _verticesLabel = nullptr;
    std::uint32_t _framesSinceUpdate = 0;
    float _secondsPerFrame = 0.0f;
    float _previousSecondsPerFrame = 0.0f;
    unsigned long _shownBatches = 0;
    unsigned long _shownVertices = 0;
    bool _statsLabelsDirty = true;
    bool _paused = false;
    std::uint32_t _totalFrames = 0;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    RefVector<Scene> _sceneStack;
    std::int64_t _lastUpdate = 0;
    bool _nextDeltaTimeZero = false;
    Projection _projection = Projection::Projection3D;
    Size _viewSizeInPoints;
    float _contentScale = 1.0f;
    std::unique_ptr<DirectorGraphics> _graphics;
    // What the renderer's visibility test sees: the running scene's default camera and the
    // view's visible rectangle.
    std::unique_ptr<VisibleArea> _visibleArea;
    ColorRGBAF _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool _stopped = false;
    FrameRequest _frameRequest;
    bool _continuousFrames = false;
    bool _restedSinceLastFrame = false;
};

}  // namespace engine
