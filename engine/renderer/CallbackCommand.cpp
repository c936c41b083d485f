/*
 * Runs the command's callback, skipping an empty one, whose call would throw.
 */
#include "engine/renderer/CallbackCommand.h"

namespace engine {

void CallbackCommand::execute() const {
    if (callback) {
        callback();
    }
}

}  // namespace engine
