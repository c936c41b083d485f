// Collects what the engine logs into one text that tests compare whole.
#pragma once

#include <string>
#include <string_view>

#include "engine/platform/Log.h"

namespace engine::tests {

// Read it on the test's thread only once any worker that may log has finished.
inline std::string& capturedLog() {
    static std::string text;
    return text;
}

// Empties the text and sends every log line to it until setLogSink(nullptr).
inline void startLogCapture() {
    capturedLog().clear();
    setLogSink([](std::string_view piece) { capturedLog().append(piece); });
}

}  // namespace engine::tests
