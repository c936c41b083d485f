#include "engine/platform/Application.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/DirectorLoopHost.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Log.h"
#if defined(_WIN32)
#include "engine/platform/windows/ApplicationWindows.h"
#endif

namespace engine {
namespace {

Application* registeredApplication = nullptr;

#if defined(_WIN32)
// The registry step and the finest timer period, held for the length of one run so that the
// loop's short sleeps are accurate.
class PlatformRunScope {
public:
    PlatformRunScope() {
        detail::markStartupInRegistry();
        _timerPeriod = detail::beginFinestTimerPeriod();
    }
    ~PlatformRunScope() { detail::endTimerPeriod(_timerPeriod); }
    PlatformRunScope(const PlatformRunScope&) = delete;
    PlatformRunScope& operator=(const PlatformRunScope&) = delete;

private:
    unsigned _timerPeriod = 0;
};
#else
// Linux sleeps are accurate without a timer period, and there is no registry.
class PlatformRunScope {};
#endif

}  // namespace

Application::Application(const MonotonicClock& clock, Sleeper& sleeper) : _pacer(clock, sleeper) {
#if defined(_WIN32)
    _moduleHandle = detail::executableModuleHandle();
#endif
    registeredApplication = this;
}

Application::~Application() {
    if (registeredApplication == this) {
        registeredApplication = nullptr;
    }
}

Application* Application::instance() { return registeredApplication; }

void Application::setFrameInterval(float seconds) { _pacer.setFrameInterval(seconds); }

int Application::run() {
    [[maybe_unused]] const PlatformRunScope platformScope;
    _pacer.markFrameStart();
    configureContextAttributes();
    const bool launched = launch();
    Director* director = launched ? Director::instance() : nullptr;
    GLView* view = director != nullptr ? director->view() : nullptr;
    if (view == nullptr) {
        if (launched) {
            writeLog("Application::run: launch left the director without a window");
        }
        return 1;
    }
    view->retain();
    DirectorLoopHost host(*director, *view);
    _pacer.runUntilClosed(host);
    // The shutdown frame takes the scene down and releases the director, so nothing of the
    // director may be used after it.
    if (view->isContextReady()) {
        director->requestShutdown();
        director->runFrame();
    }
    view->release();
    // Whatever the last frames autoreleased goes now, while the engine's types are still alive.
    AutoreleasePoolStack::destroyInstance();
    return 0;
}

}  // namespace engine
