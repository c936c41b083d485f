/*
 * Forwards each question and command of the run loop to the director or the view; a rest is noted
 * with the director before the view starts waiting.
 */
#include "engine/platform/DirectorLoopHost.h"

#include "engine/base/Director.h"
#include "engine/platform/GLView.h"

namespace engine {

bool DirectorLoopHost::shouldClose() { return _view.shouldClose(); }

double DirectorLoopHost::secondsUntilFrameDue() { return _director.secondsUntilFrameDue(); }

void DirectorLoopHost::runFrame() { _director.runFrame(); }

void DirectorLoopHost::pollEvents() { _view.pollEvents(); }

void DirectorLoopHost::rest(double timeoutSeconds) {
    _director.noteRest();
    _view.waitEvents(timeoutSeconds);
}

}  // namespace engine
