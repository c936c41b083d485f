// Collects what the engine logs while an instance is alive, into one text that tests compare
// whole. Read it on the test's thread only once any worker that may log has finished.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Log.h"

namespace engine::testing {

class LogCapture {
public:
    LogCapture() {
        clear();
        setLogSink([](std::string_view piece) { captured().append(piece); });
    }
    ~LogCapture() { setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& text() const { return captured(); }
    void clear() { captured().clear(); }

    // The text cut after each newline; every line keeps its '\n'.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::size_t start = 0;
        while (start < captured().size()) {
            const std::size_t newline = captured().find('\n', start);
            const std::size_t end = newline == std::string::npos ? captured().size() : newline + 1;
            result.push_back(captured().substr(start, end - start));
            start = end;
        }
        return result;
    }

private:
    // The sink is a plain function, so the text it fills cannot belong to the instance.
    static std::string& captured() {
        static std::string text;
        return text;
    }
};

}  // namespace engine::testing
