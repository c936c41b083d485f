// A real window as the director's view for display tests: one design unit per pixel, a 2D
// projection, and the director ended as the program ends it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/MessageBox.h"

namespace engine::testing {

// Opens the window into `view`. Without one the test stops, naming the first message box the
// window showed (collected by the caller's message-box sink into `boxes`).
inline void openDirectorWindow(Director& director, const char* title, int width, int height,
                               const std::vector<std::string>& boxes, GLViewImpl*& view) {
    view = GLViewImpl::createWithRect(
        title, Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 1.0f);
    ASSERT_NE(view, nullptr) << "no window or OpenGL context (run under xvfb-run -a): "
                             << (boxes.empty() ? "" : boxes.front());
    director.setView(view);
    view->setDesignResolution(static_cast<float>(width), static_cast<float>(height),
                              ResolutionPolicy::Stretch);
    director.setProjection(Projection::Projection2D);
}

// Shuts the director down through its last frame when its window opened, destroys it otherwise,
// and stops collecting message boxes.
inline void closeDirectorWindow(Director* director, GLViewImpl* view) {
    if (director != nullptr && view != nullptr) {
        director->requestShutdown();
        director->runFrame();
    } else {
        Director::destroyInstance();
    }
    AutoreleasePoolStack::instance().currentPool()->drain();
    setMessageBoxSink(nullptr);
}

}  // namespace engine::testing
