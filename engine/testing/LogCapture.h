// Collects what the engine logs while an instance is alive, into one text that tests compare
// whole. Read it on the test's thread only once any worker that may log has finished.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/Log.h"

namespace engine::testing {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& text() const;
    void clear();

    // The text cut after each newline; every line keeps its '\n'.
    std::vector<std::string> lines() const;
};

}  // namespace engine::testing
