// The run loop's view of the engine: the director decides whether a frame is due and draws
// it, the window says when to stop and is where the loop waits while nothing is due.
#pragma once

#include "engine/platform/ApplicationLoop.h"

namespace engine {

class Director;
class GLView;

class DirectorLoopHost final : public FrameLoopHost {
public:
    DirectorLoopHost(Director& director, GLView& view) : _director(director), _view(view) {}

    bool shouldClose() override;
    double secondsUntilFrameDue() override;
    void runFrame() override;
    void pollEvents() override;
    void rest(double timeoutSeconds) override;

private:
    Director& _director;
    GLView& _view;
};

}  // namespace engine
