#include "engine/testing/LogCapture.h"

#include <string_view>

namespace engine::testing {

namespace {

// The sink is a plain function, so the text it fills cannot belong to the instance.
std::string& captured() {
    static std::string text;
    return text;
}

}  // namespace

LogCapture::LogCapture() {
    clear();
    setLogSink([](std::string_view piece) { captured().append(piece); });
}

LogCapture::~LogCapture() { setLogSink(nullptr); }

const std::string& LogCapture::text() const { return captured(); }

void LogCapture::clear() { captured().clear(); }

std::vector<std::string> LogCapture::lines() const {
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

}  // namespace engine::testing
