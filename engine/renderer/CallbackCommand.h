// Commands that run code in their place in the frame's order instead of drawing geometry.
#pragma once

#include <functional>

#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/backend/CommandBuffer.h"

namespace engine {

class CallbackCommand : public RenderCommand {
public:
    CallbackCommand() : RenderCommand(RenderCommandKind::Callback) {}

    // Calls the callback if one is set.
    void execute() const;

    std::function<void()> callback;
};

// Receives the screen's pixels once everything queued before it has been drawn.
class CaptureScreenCallbackCommand : public RenderCommand {
public:
    CaptureScreenCallbackCommand() : RenderCommand(RenderCommandKind::CaptureScreen) {}

    backend::CaptureScreenCallback callback;
};

// Plays another render queue of the renderer in its place, with depth testing and culling off.
class GroupCommand : public RenderCommand {
public:
    GroupCommand() : RenderCommand(RenderCommandKind::Group) {}

    void init(float globalOrder, int renderQueueId) {
        RenderCommand::init(globalOrder);
        _renderQueueId = renderQueueId;
    }
    int renderQueueId() const { return _renderQueueId; }

private:
    int _renderQueueId = -1;
};

}  // namespace engine
