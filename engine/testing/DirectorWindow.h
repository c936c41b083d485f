// A real window as the director's view for display tests, on the standard director (one
// design unit per pixel, a 2D projection) or on a director without GPU work, and the director
// ended as the program ends it.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/platform/GLViewImpl.h"

namespace engine::testing {

// From now on every message box goes into `boxes` as "title: text" instead of the screen: a
// window that cannot open says why in one.
void collectMessageBoxes(std::vector<std::string>& boxes);

// Opens the window into `view`. Without one the test stops, naming the first message box the
// window showed (collected by the caller's message-box sink into `boxes`); the caller's SetUp
// returns when HasFatalFailure().
void openDirectorWindow(Director& director, const char* title, int width, int height,
                        const std::vector<std::string>& boxes, GLViewImpl*& view);

// Shuts the director down through its last frame when its window opened, destroys it otherwise,
// and stops collecting message boxes.
void closeDirectorWindow(Director* director, GLViewImpl* view);

// The window as the view of a director without GPU work (NullGraphics), so that frames and
// input run through the real view. Stops the test like openDirectorWindow.
void openWindowWithoutGpu(const char* title, int width, int height, const std::vector<std::string>& boxes,
                          GLViewImpl*& view);

// Destroys the director without GPU work with its window, and stops collecting message boxes.
void closeWindowWithoutGpu();

}  // namespace engine::testing
