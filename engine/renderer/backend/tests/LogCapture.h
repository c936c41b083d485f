// Collects what the engine logs while an instance is alive.
#pragma once

#include <string>
#include <string_view>

#include "engine/platform/Log.h"

namespace engine::testing {

class LogCapture {
public:
    LogCapture() {
        captured().clear();
        setLogSink([](std::string_view piece) { captured().append(piece); });
    }
    ~LogCapture() { setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& text() const { return captured(); }

private:
    static std::string& captured() {
        static std::string text;
        return text;
    }
};

}  // namespace engine::testing
