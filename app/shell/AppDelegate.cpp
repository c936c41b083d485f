/*
 * Sets the program up once the run loop calls launch: window, icon, frame rate, design resolution,
 * content scale and first scene, in that order. The director holds the view that the later steps
 * work on, so a window that cannot be created ends the launch early. Going to the background stops
 * the director's loop and pauses the audio players; coming back undoes both.
 */
#include "app/shell/AppDelegate.h"

#include "app/shell/AudioEngine.h"
#include "app/shell/ExportScene.h"
#include "app/shell/ProgramIcon.h"
#include "app/shell/ResolutionTier.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/image/Image.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/Log.h"

namespace vemra::tallymark {
namespace {

constexpr const char* kWindowTitle = "Pointbridge";
// The X11 window class the desktop entry's StartupWMClass names.
constexpr const char* kWindowClass = POINTBRIDGE_WINDOW_CLASS;
constexpr const char* kWindowInstance = "pointbridge";
// The window is first asked for at twice the design resolution in each direction.
constexpr float kWindowScale = 2.0f;
constexpr float kFrameInterval = 1.0f / 60.0f;

void showProgramIcon(engine::GLViewImpl& view) {
    auto* icon = new engine::Image();
    if (icon->initWithImageData(kProgramIcon, static_cast<std::ptrdiff_t>(kProgramIconSize))) {
        view.setIconImages({icon});
    }
    // Gives up the reference that came with new, whether or not the data could be decoded; without
    // an image the window's icon is left as it was.
    icon->release();
}

// The tier follows the frame as it is now, so a window that grew with its monitor's scale
// gets the larger art's content scale. Labels draw their text again at the new scale.
void applyResolutionTier(engine::Director& director) {
    const engine::GLView* view = director.view();
    if (view != nullptr) {
        director.setContentScale(contentScaleForTier(resolutionTierForFrameHeight(view->frameSize().height)));
    }
}

}  // namespace

// Destroys the shared audio engine together with the delegate, so references to it must not be
// used afterwards.
AppDelegate::~AppDelegate() { AudioEngine::end(); }

void AppDelegate::configureContextAttributes() {
    engine::GLView::setContextAttributes(engine::ContextAttributes{8, 8, 8, 8, 24, 8, 0});
}

bool AppDelegate::launch() {
    engine::Director* director = engine::Director::instance();
    // A view the director already has is kept, and no window, icon or options are made for it.
    if (director->view() == nullptr) {
        const engine::Rect frame(0.0f, 0.0f, kDesignResolution.width * kWindowScale,
                                 kDesignResolution.height * kWindowScale);
        engine::WindowOptions options;
        options.followContentScale = true;
        options.windowClass = kWindowClass;
        options.windowInstance = kWindowInstance;
        engine::GLViewImpl* view =
            engine::GLViewImpl::createWithRect(kWindowTitle, frame, 1.0f, false, options);
        // The window has already told the user why; every later step needs the window.
        if (view == nullptr) {
            engine::writeLog("AppDelegate::launch: the window could not be created");
            return false;
        }
        showProgramIcon(*view);
        director->setView(view);
    }
    director->setFrameInterval(kFrameInterval);
    engine::GLView* view = director->view();
    view->setDesignResolution(kDesignResolution.width, kDesignResolution.height,
                              engine::ResolutionPolicy::Cover);
    // Covers the starting size, as the listener added next hears only of later resizes.
    applyResolutionTier(*director);
    // Captures the director and not the view, so each resize asks for the view that is current
    // then.
    director->eventDispatcher()->addCustomListener(
        "glview_window_resized", [director](engine::EventCustom*) { applyResolutionTier(*director); });
    // An empty factory, as the default constructor leaves it, selects the export scene.
    director->runWithScene(_makeFirstScene ? _makeFirstScene() : scenes::ExportScene::create());
    return true;
}

void AppDelegate::enterBackground() {
    engine::Director::instance()->stopLoop();
    // instance() creates the engine if there is none yet; with no players the call then does
    // nothing.
    AudioEngine::instance().pauseAll();
}

void AppDelegate::enterForeground() {
    engine::Director::instance()->startLoop();
    AudioEngine::instance().resumeAll();
}

}  // namespace vemra::tallymark
