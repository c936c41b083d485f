/*
 * Puts a window in front of a director for a test and takes both down again. Both ways of opening
 * share one helper, which creates the view, stops on failure and hands the view to the director.
 * Message boxes have to be collected before opening, because the failure text quotes the first
 * one. Each way of closing also empties the autorelease pool and removes the message-box sink.
 */
#include "engine/testing/DirectorWindow.h"

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/MessageBox.h"
#include "engine/testing/NullGraphics.h"

namespace engine::testing {

namespace {

void openView(Director& director, const char* title, int width, int height,
              const std::vector<std::string>& boxes, GLViewImpl*& view) {
    view = GLViewImpl::createWithRect(
        title, Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 1.0f);
    // A fatal assertion leaves only this function, so the caller goes on running and has to look
    // at `view`, which is null by then.
    ASSERT_NE(view, nullptr) << "no window or OpenGL context (run under xvfb-run -a): "
                             << (boxes.empty() ? "" : boxes.front());
    director.setView(view);
}

}  // namespace

void collectMessageBoxes(std::vector<std::string>& boxes) {
    // The sink keeps a reference to `boxes`, so the vector must outlive it, until one of the close
    // functions removes it.
    setMessageBoxSink([&boxes](const std::string& text, const std::string& title) {
        boxes.push_back(title + ": " + text);
    });
}

void openDirectorWindow(Director& director, const char* title, int width, int height,
                        const std::vector<std::string>& boxes, GLViewImpl*& view) {
    openView(director, title, width, height, boxes, view);
    if (view == nullptr) {
        return;
    }
    view->setDesignResolution(static_cast<float>(width), static_cast<float>(height),
                              ResolutionPolicy::Stretch);
    director.setProjection(Projection::Projection2D);
}

void closeDirectorWindow(Director* director, GLViewImpl* view) {
    if (director != nullptr && view != nullptr) {
        director->requestShutdown();
        director->runFrame();
    } else {
        Director::destroyInstance();
    }
    // Drained once the director has ended, so that objects still waiting in the pool do not last
    // into the next test.
    AutoreleasePoolStack::instance().currentPool()->drain();
    setMessageBoxSink(nullptr);
}

void openWindowWithoutGpu(const char* title, int width, int height, const std::vector<std::string>& boxes,
                          GLViewImpl*& view) {
    openView(*createDirectorWithoutGpu(), title, width, height, boxes, view);
}

void closeWindowWithoutGpu() {
    Director::destroyInstance();
    AutoreleasePoolStack::instance().currentPool()->drain();
    setMessageBoxSink(nullptr);
}

}  // namespace engine::testing
