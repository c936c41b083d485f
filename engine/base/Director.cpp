/*
 * Drives the engine frame by frame: runFrame() either tears the engine down after a shutdown
 * request or has renderFrame() measure the time step, poll events, update the scheduler, install a
 * pending scene, draw and present. secondsUntilFrameDue() tells the run loop when the next such
 * call is worth making. The matrix stacks carry the transforms that setProjection() loads and
 * toSceneCoordinates() inverts. Setup in init() and teardown in reset() and the destructor follow
 * a set order, because the services hold pointers to one another.
 */
#include "engine/base/Director.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/2d/ActionManager.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Configuration.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/Application.h"
#include "engine/platform/ApplicationClock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Log.h"
#include "engine/renderer/RenderCamera.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererGraphics.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {
namespace {

// Stands for the reference made at creation. The destructor clears it, not destroyInstance(), so
// while another holder retains the director, instance() keeps returning the same one.
Director* sharedDirector = nullptr;

constexpr std::size_t kSceneStackCapacity = 15;
// Seconds per frame while paused, so 4 frames a second.
constexpr float kPausedFrameInterval = 0.25f;
// The clear is queued first but must run before every command of the frame.
constexpr float kClearGlobalOrder = -10000.0f;
// tan(30 degrees) * 2: the eye distance at which a 60-degree field of view shows the height.
constexpr float kEyeDistanceDivisor = 1.1547005f;

// Indexed by EventKind, so the order must follow the enum. A kind added there without a name here
// would leave a null pointer in the last slot, since Count sets the array's size.
constexpr std::array<const char*, static_cast<std::size_t>(Director::EventKind::Count)> kEventNames{
    "director_before_set_next_scene", "director_after_set_next_scene", "director_after_draw",
    "director_before_draw",           "director_after_visit",          "director_before_update",
    "director_after_update",          "director_projection_changed",   "director_reset",
};

// Shared by every director of the process, so that generations never repeat.
std::uint64_t projectionGenerationCounter = 0;

// ModelView leaves the switch instead of returning inside it, so the function has a result on
// every path without a default label that would hide a newly added kind from compiler warnings.
const char* stackName(MatrixStackKind kind) {
    switch (kind) {
        case MatrixStackKind::Projection:
            return "projection";
        case MatrixStackKind::Texture:
            return "texture";
        case MatrixStackKind::ModelView:
            break;
    }
    return "model-view";
}

// Asks the director on each call and caches nothing, so a scene switch or a new view size takes
// effect at once. The director owns this object, which keeps the stored reference valid.
class SceneVisibleArea final : public VisibleArea {
public:
    explicit SceneVisibleArea(const Director& director) : _director(director) {}

    const RenderCamera* defaultCamera() const override {
        const Scene* scene = _director.runningScene();
        return scene != nullptr ? scene->defaultCamera() : nullptr;
    }
    Rect visibleRect() const override { return Rect(_director.visibleOrigin(), _director.visibleSize()); }

private:
    const Director& _director;
};

}  // namespace

// The graphics are passed as a factory, not an object, so nothing is built until init() calls it.
DirectorServices DirectorServices::standard() {
    DirectorServices services;
    services.clock = &systemClock();
    services.makeGraphics = [] { return std::make_unique<RendererGraphics>(); };
    return services;
}

// The kind must be a real event: Count would index one past the end of the table.
const char* Director::eventName(EventKind kind) { return kEventNames[static_cast<std::size_t>(kind)]; }

Director* Director::instance() {
    if (sharedDirector == nullptr) {
        createInstance(DirectorServices::standard());
    }
    return sharedDirector;
}

Director* Director::existingInstance() { return sharedDirector; }

// If a director already exists, the services passed in are dropped unused.
Director* Director::createInstance(DirectorServices services) {
    if (sharedDirector == nullptr) {
        // The singleton is set before init so that objects created during init may ask for it.
        sharedDirector = new Director(std::move(services));
        sharedDirector->init();
    }
    return sharedDirector;
}

void Director::destroyInstance() {
    if (sharedDirector != nullptr) {
        sharedDirector->release();
    }
}

// Only a missing clock is filled in. makeGraphics must be set by the caller, because init() calls
// it without a check.
Director::Director(DirectorServices services)
    : _services(std::move(services)), _projectionGeneration(++projectionGenerationCounter) {
    if (_services.clock == nullptr) {
        _services.clock = &systemClock();
    }
}

// The scheduler comes first because the action entry, the file utilities and the texture cache are
// all handed it. The matrix stacks get their bottom entries before the graphics are made, so
// topMatrix() has something to return from then on.
void Director::init() {
    applyConfiguration();
    _sceneStack.reserve(kSceneStackCapacity);
    _lastUpdate = now();
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    // Actions run before every other per-frame entry.
    _scheduler->scheduleEveryFrame([this](float dt) { _actionManager->update(dt); }, _actionManager,
                                   std::numeric_limits<int>::min(), false);
    // The action entry stays scheduled even when no action runs, so it must not count as a reason
    // to draw. secondsUntilFrameDue() asks the action manager itself instead.
    _scheduler->excludeFromFrameDemand(_actionManager);
    connectFileUtilsToScheduler();
    _eventDispatcher = new EventDispatcher();
    // The lambda reads the member when it is called, so the dispatcher follows scene switches
    // without being told.
    _eventDispatcher->setRunningSceneSource([this] { return _runningScene; });
    for (std::size_t i = 0; i < _events.size(); ++i) {
        _events[i] = new EventCustom(kEventNames[i]);
        _events[i]->setUserData(this);
    }
    resetMatrixStacks();
    _graphics = _services.makeGraphics();
    _textureCache = new TextureCache(_scheduler);
    _visibleArea = std::make_unique<SceneVisibleArea>(*this);
    if (Renderer* renderer = _graphics->renderer()) {
        renderer->setVisibleArea(_visibleArea.get());
    }
}

// Asynchronous file operations report back on the main thread through this scheduler.
void Director::connectFileUtilsToScheduler() {
    if (FileUtils* files = FileUtils::instance()) {
        files->setCallbackScheduler(_scheduler);
    }
}

// Each setting has a default for an absent key: 60 frames a second, no statistics, "3d" and
// "rgba8888". A projection or PNG format name that matches no branch leaves the value already in
// force.
void Director::applyConfiguration() {
    Configuration* configuration = Configuration::instance();
    const float fps = configuration->value("engine.fps", Value(60)).asFloat();
    _frameInterval = _savedFrameInterval = 1.0f / fps;
    _displayStats = configuration->value("engine.display_fps", Value(false)).asBool();
    const std::string projection = configuration->value("engine.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        _projection = Projection::Projection3D;
    } else if (projection == "2d") {
        _projection = Projection::Projection2D;
    } else if (projection == "custom") {
        _projection = Projection::ProjectionCustom;
    }
    const std::string pngFormat =
        configuration->value("engine.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pngFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(backend::PixelFormat::RGBA8888);
    } else if (pngFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(backend::PixelFormat::RGBA4444);
    } else if (pngFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(backend::PixelFormat::RGB5A1);
    }
}

// The null checks serve two ways in: after a shutdown frame, reset() has already released the
// scene and the texture cache, while destroyInstance() arrives with everything still held.
Director::~Director() {
    if (_scheduler != nullptr) {
        // The wake-up callback holds a plain pointer to the view, so it goes before the view is
        // released.
        _scheduler->mainThreadQueue().setWakeUp(nullptr);
    }
    releaseStatsLabels();
    if (_runningScene != nullptr) {
        _runningScene->release();
    }
    for (EventCustom*& event : _events) {
        if (event != nullptr) {
            event->release();
            event = nullptr;
        }
    }
    if (_scheduler != nullptr) {
        _scheduler->release();
    }
    if (_actionManager != nullptr) {
        _actionManager->release();
    }
    releaseTextureCache();
    _graphics.reset();
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->release();
    }
    if (_view != nullptr) {
        _view->release();
    }
    Configuration::destroyInstance();
    if (sharedDirector == this) {
        sharedDirector = nullptr;
    }
    _sceneStack.clear();
}

std::int64_t Director::now() const { return _services.clock->nanoseconds(); }

// Shutdown is checked before _stopped, so a stopped loop can still be torn down. Clearing the flag
// first means a further call, on a director someone else retains, does not release it twice.
void Director::runFrame() {
    if (_shutdownRequested) {
        _shutdownRequested = false;
        reset();
        if (_view != nullptr) {
            _scheduler->mainThreadQueue().setWakeUp(nullptr);
            // shutDown gives up the reference the director held.
            GLView* view = std::exchange(_view, nullptr);
            view->shutDown();
        }
        // This may delete the director, so no member may be touched after it.
        release();
        return;
    }
    if (!_stopped) {
        renderFrame();
        // Objects autoreleased during the frame live until here, after it has been presented.
        AutoreleasePoolStack::instance().currentPool()->drain();
    }
}

// The order decides what a frame shows. Input is polled before the update, so callbacks see it in
// the same frame, and a pending scene is installed after the update, so a scene requested by a
// callback is already drawn by this frame.
void Director::renderFrame() {
    _graphics->beginFrame();
    calculateDeltaTime();
    if (_view != nullptr) {
        _view->pollEvents();
        // Events dispatched up to here are answered by this frame; later ones ask anew.
        _view->clearWindowEvents();
    }
    // Pausing skips only the update and its two events; the scene is still drawn.
    if (!_paused) {
        dispatchDirectorEvent(EventKind::BeforeUpdate);
        _scheduler->update(_deltaTime, _timerDeltaTime);
        dispatchDirectorEvent(EventKind::AfterUpdate);
    }
    _graphics->clear(_clearColor, 1.0f, 0, kClearGlobalOrder);
    dispatchDirectorEvent(EventKind::BeforeDraw);
    if (_nextScene != nullptr) {
        dispatchDirectorEvent(EventKind::BeforeSetNextScene);
        installNextScene();
        dispatchDirectorEvent(EventKind::AfterSetNextScene);
    }
    // The matching pop after rendering restores the model-view top, so a matrix loaded during the
    // visit does not leak into the next frame.
    pushMatrix(MatrixStackKind::ModelView);
    if (_runningScene != nullptr) {
        _graphics->clearDrawStats();
        if (_view != nullptr) {
            _view->renderScene(_runningScene, _graphics->renderer());
        }
    }
    // Changes up to the end of the visit are drawn by this frame (the visit itself refreshes
    // what it caches); a request made after it asks for the next one.
    _frameRequest.clear();
    if (_runningScene != nullptr) {
        dispatchDirectorEvent(EventKind::AfterVisit);
    }
    if (_displayStats) {
        drawStats();
    }
    // Runs the queued commands, so whatever the AfterVisit listeners and the overlay add must be
    // queued before this call.
    _graphics->render();
    dispatchDirectorEvent(EventKind::AfterDraw);
    popMatrix(MatrixStackKind::ModelView);
    ++_totalFrames;
    if (_view != nullptr) {
        _view->swapBuffers();
    }
    _graphics->endFrame();
    if (_displayStats) {
        updateSecondsPerFrame();
    }
}

// Produces two steps: _timerDeltaTime is the real time, and _deltaTime is capped at one frame
// interval after a rest. With an interval of 1/60 s and a rest of 2 s, timers get 2 s and actions
// about 0.0167 s.
void Director::calculateDeltaTime() {
    const std::int64_t current = now();
    // Consumed before the early return below, so a rest does not linger and cap a later frame.
    const bool rested = std::exchange(_restedSinceLastFrame, false);
    if (_nextDeltaTimeZero) {
        _deltaTime = _timerDeltaTime = 0.0f;
        _nextDeltaTimeZero = false;
        _lastUpdate = current;
        return;
    }
    // Whole microseconds: 16,667,890 ns becomes 16,667, or 0.016667 s. The dropped remainder is
    // not carried over, as _lastUpdate moves to the current time.
    const std::int64_t elapsedMicroseconds = (current - _lastUpdate) / 1000;
    _lastUpdate = current;
    // A clock step backwards gives 0; a long stall is passed on in full.
    _timerDeltaTime = std::max(static_cast<float>(elapsedMicroseconds) / 1000000.0f, 0.0f);
    // A rest is not a stall: what animates frame by frame goes on as if no time had passed.
    _deltaTime = rested ? std::min(_frameInterval, _timerDeltaTime) : _timerDeltaTime;
}

double Director::secondsUntilFrameDue() const {
    // Comes before the _stopped test because runFrame() carries out a shutdown even when the loop
    // is stopped.
    if (_shutdownRequested || _continuousFrames) {
        return 0.0;
    }
    if (_stopped) {
        return kNoFrameDue;
    }
    if (_nextScene != nullptr || _displayStats) {
        return 0.0;
    }
    const FrameDemandSource* windowEvents = _view != nullptr ? &_view->windowEvents() : nullptr;
    // Paused, the scheduler does not run, so what waits on it cannot change the picture.
    const FrameDemandSource* scheduler = _paused ? nullptr : _scheduler;
    const FrameDemandSource* queue = _paused ? nullptr : &_scheduler->mainThreadQueue();
    const FrameDemandSource* actions = _paused ? nullptr : _actionManager;
    const double afterLastFrame = soonestFrameDue({&_frameRequest, windowEvents, scheduler, queue, actions});
    // Due now and never due are final answers; only a finite wait has to be corrected for the time
    // already gone.
    if (afterLastFrame <= 0.0 || std::isinf(afterLastFrame)) {
        return afterLastFrame;
    }
    // The sources count from the last frame, the caller from now. A timer due 0.5 s after the last
    // frame gives 0.3 when 0.2 s have passed, and 0 once 0.7 s have.
    const double sinceLastFrame = static_cast<double>(now() - _lastUpdate) / 1e9;
    return std::max(0.0, afterLastFrame - sinceLastFrame);
}

// Work handed to the main-thread queue from another thread wakes a loop that waits for events.
void Director::connectMainThreadQueueToView() {
    // The callback captures this copy rather than the director, so another thread calling it never
    // reads _view while it changes. Without a view an empty callback is installed.
    GLView* view = _view;
    _scheduler->mainThreadQueue().setWakeUp(
        view != nullptr ? MainThreadQueue::WakeUp([view] { view->wakeUp(); }) : MainThreadQueue::WakeUp());
}

void Director::dispatchDirectorEvent(EventKind kind) {
    EventCustom* event = _events[static_cast<std::size_t>(kind)];
    // The events are reused every frame: a listener that stopped one last time must not
    // silence it for everyone after it this time.
    event->resetStopped();
    _eventDispatcher->dispatchEvent(event);
}

// Needs a pending scene; renderFrame() checks for one. The old scene has fully exited before the
// new one enters.
void Director::installNextScene() {
    if (_runningScene != nullptr) {
        _runningScene->onExitTransitionStarting();
        _runningScene->onExit();
        _runningScene->release();
    }
    // Cleared before onEnter() runs, so a scene requested from there stays pending for the next
    // frame instead of being wiped.
    _runningScene = std::exchange(_nextScene, nullptr);
    _runningScene->retain();
    _runningScene->onEnter();
    _runningScene->onEnterTransitionDone();
}

void Director::runWithScene(Scene* scene) {
    if (scene == nullptr) {
        return;
    }
    // _nextScene takes no reference of its own; the stack entry stands for the scene until
    // installNextScene() retains it.
    _sceneStack.pushBack(scene);
    _nextScene = scene;
    startLoop();
}

void Director::startLoop() {
    _lastUpdate = now();
    _stopped = false;
    requestFrame();
    if (Application* application = Application::instance()) {
        application->setFrameInterval(_frameInterval);
    }
    // The first frame after a start gets a step of 0, so the time spent stopped does not reach the
    // callbacks as a jump.
    _nextDeltaTimeZero = true;
}

// A running loop is restarted to hand the interval to the application, which also makes the next
// time step 0. While stopped, the value is only stored and startLoop() passes it on later.
void Director::setFrameInterval(float seconds) {
    _frameInterval = seconds;
    if (!_stopped) {
        stopLoop();
        startLoop();
    }
}

void Director::pause() {
    if (_paused) {
        return;
    }
    // Saved before setFrameInterval() overwrites it. The guard above matters too: a second pause
    // would save 0.25 as the rate to resume with.
    _savedFrameInterval = _frameInterval;
    setFrameInterval(kPausedFrameInterval);
    _paused = true;
}

void Director::resume() {
    if (!_paused) {
        return;
    }
    setFrameInterval(_savedFrameInterval);
    _paused = false;
    _deltaTime = 0.0f;
    // Set here as well because setFrameInterval() does so only while the loop is running.
    _nextDeltaTimeZero = true;
}

void Director::setView(GLView* view) {
    if (view == _view) {
        return;
    }
    _graphics->gatherGpuInfo();
    GLView* previous = _view;
    if (view != nullptr) {
        view->retain();
    }
    // The old view must not be woken once it is released.
    _view = view;
    connectMainThreadQueueToView();
    if (previous != nullptr) {
        previous->release();
    }
    // Must precede setProjection(), which returns without effect while the size is zero.
    _viewSizeInPoints = _view != nullptr ? _view->designResolution() : Size::ZERO;
    _statsLabelsDirty = true;
    if (_view != nullptr) {
        _graphics->prepareDepthState();
        setProjection(_projection);
    }
    _graphics->initRenderer();
    _eventDispatcher->setEnabled(true);
}

void Director::updateViewSizeInPoints(const Size& designResolution) {
    _viewSizeInPoints = designResolution;
    _statsLabelsDirty = true;
    setProjection(_projection);
}

void Director::setProjection(Projection projection) {
    const float width = _viewSizeInPoints.width;
    const float height = _viewSizeInPoints.height;
    // Returns before anything changes, so the height is never a zero divisor and _projection keeps
    // its old mode.
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    if (_view != nullptr) {
        _view->setViewportInPoints(0.0f, 0.0f, width, height);
    }
    switch (projection) {
        case Projection::Projection2D: {
            Matrix4 orthographic;
            // One unit is one point with the origin at the lower left, and depth does not change a
            // node's size.
            Matrix4::makeOrthographic(0.0f, width, 0.0f, height, -1024.0f, 1024.0f, orthographic);
            loadMatrix(MatrixStackKind::Projection, orthographic);
            loadMatrix(MatrixStackKind::ModelView, Matrix4::IDENTITY);
            break;
        }
        case Projection::Projection3D: {
            // At this distance the plane z = 0 exactly fills the view, so flat content keeps its
            // design size. For a height of 640 the eye sits at about 554.3 and the far plane at
            // 874.3.
            const float zEye = eyeDistance();
            Matrix4 perspective;
            Matrix4::makePerspective(60.0f, width / height, 10.0f, zEye + height / 2.0f, perspective);
            Matrix4 lookAt;
            Matrix4::makeLookAt(Vector3D(width / 2.0f, height / 2.0f, zEye),
                                Vector3D(width / 2.0f, height / 2.0f, 0.0f), Vector3D(0.0f, 1.0f, 0.0f),
                                lookAt);
            // The camera transform is folded into the projection, which lets the model-view stack
            // start from the identity.
            loadMatrix(MatrixStackKind::Projection, perspective * lookAt);
            loadMatrix(MatrixStackKind::ModelView, Matrix4::IDENTITY);
            break;
        }
        // No matrix is loaded; the user of this mode loads its own, for example on the
        // ProjectionChanged event sent below.
        case Projection::ProjectionCustom:
            break;
    }
    _projection = projection;
    requestFrame();
    dispatchDirectorEvent(EventKind::ProjectionChanged);
}

void Director::setViewport() {
    if (_view != nullptr) {
        _view->setViewportInPoints(0.0f, 0.0f, _viewSizeInPoints.width, _viewSizeInPoints.height);
        requestFrame();
    }
}

void Director::setContentScale(float scale) {
    if (scale != _contentScale) {
        _statsLabelsDirty = true;
    }
    _contentScale = scale;
    Texture2D::setContentScaleFactor(scale);
}

Size Director::viewSizeInPixels() const {
    return Size(_viewSizeInPoints.width * _contentScale, _viewSizeInPoints.height * _contentScale);
}

Size Director::visibleSize() const { return _view != nullptr ? _view->visibleSize() : Size::ZERO; }

Vector2D Director::visibleOrigin() const { return _view != nullptr ? _view->visibleOrigin() : Vector2D(); }

float Director::eyeDistance() const { return _viewSizeInPoints.height / kEyeDistanceDivisor; }

// Turns the point into clip space and applies the inverse transform. In an 800 by 600 design,
// (400, 150) becomes clip x = 0 and y = 0.5, which the 3D projection with an identity model-view
// maps back to (400, 450).
Vector2D Director::toSceneCoordinates(const Vector2D& screenPoint) const {
    const Matrix4 transform = clipTransform();
    const Matrix4 inverse = transform.inverted();
    // The clip depth of the scene's origin, so the point is unprojected onto the plane z = 0
    // rather than to some other depth.
    const float zClip = transform.m[14] / transform.m[15];
    const Size design = _view != nullptr ? _view->designResolution() : _viewSizeInPoints;
    const Vector4D clip(2.0f * screenPoint.x / design.width - 1.0f,
                        1.0f - 2.0f * screenPoint.y / design.height, zClip, 1.0f);
    const Vector4D world = inverse.transform(clip);
    // Dividing by w undoes the perspective scaling.
    return Vector2D(world.x / world.w, world.y / world.w);
}

std::vector<Matrix4>& Director::stack(MatrixStackKind kind) {
    switch (kind) {
        case MatrixStackKind::Projection:
            return _projectionStack;
        case MatrixStackKind::Texture:
            return _textureStack;
        case MatrixStackKind::ModelView:
            break;
    }
    return _modelViewStack;
}

const std::vector<Matrix4>& Director::stack(MatrixStackKind kind) const {
    // The cast lets both overloads share one switch; the result is const again for the caller.
    return const_cast<Director*>(this)->stack(kind);
}

// The reference points into a vector, so a later push or pop on the same stack may invalidate it.
const Matrix4& Director::topMatrix(MatrixStackKind kind) const { return stack(kind).back(); }

void Director::loadMatrix(MatrixStackKind kind, const Matrix4& matrix) {
    noteMatrixChange(kind);
    stack(kind).back() = matrix;
}

void Director::pushMatrix(MatrixStackKind kind) {
    noteMatrixChange(kind);
    std::vector<Matrix4>& matrices = stack(kind);
    // The new top starts as a copy, so loading into it leaves the entry below for popMatrix() to
    // bring back.
    matrices.push_back(matrices.back());
}

void Director::popMatrix(MatrixStackKind kind) {
    std::vector<Matrix4>& matrices = stack(kind);
    // The bottom matrix stays: every stack always has a top to read and load into.
    if (matrices.size() == 1) {
        writeLog("Director::popMatrix: the %s stack holds only its bottom matrix; nothing popped",
                 stackName(kind));
        return;
    }
    noteMatrixChange(kind);
    matrices.pop_back();
}

// Counts changes rather than comparing matrices: if a push moves the generation from 7 to 8, the
// matching pop gives 9, not 7, although the matrix is the old one again.
void Director::noteMatrixChange(MatrixStackKind kind) {
    if (kind == MatrixStackKind::Projection) {
        _projectionGeneration = ++projectionGenerationCounter;
    }
}

void Director::resetMatrixStacks() {
    for (MatrixStackKind kind :
         {MatrixStackKind::ModelView, MatrixStackKind::Projection, MatrixStackKind::Texture}) {
        std::vector<Matrix4>& matrices = stack(kind);
        matrices.clear();
        matrices.push_back(Matrix4::IDENTITY);
    }
    noteMatrixChange(MatrixStackKind::Projection);
}

// The model-view applies to a point first, then the projection.
Matrix4 Director::clipTransform() const {
    return topMatrix(MatrixStackKind::Projection) * topMatrix(MatrixStackKind::ModelView);
}

// The scene exits while the scheduler and dispatcher still have their entries, and the Reset event
// goes out before the listeners are removed, or nobody would hear it.
void Director::reset() {
    if (_runningScene != nullptr) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;
    dispatchDirectorEvent(EventKind::Reset);
    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllListeners();
    while (!_sceneStack.empty()) {
        _sceneStack.popBack();
    }
    // Keeps runFrame() from drawing if someone still retains the director after the shutdown.
    _stopped = true;
    releaseStatsLabels();
    // The loader reads files through the file utilities: it stops before they go.
    if (_textureCache != nullptr) {
        _textureCache->waitForQuit();
    }
    FileUtils::destroyInstance();
    _graphics->purgeProgramCache();
    resetMatrixStacks();
    releaseTextureCache();
}

// Waits for the loader before giving up the reference. The pointer is then nulled, so reset() and
// the destructor can both call this.
void Director::releaseTextureCache() {
    if (_textureCache != nullptr) {
        _textureCache->waitForQuit();
        _textureCache->release();
        _textureCache = nullptr;
    }
}

}  // namespace engine
