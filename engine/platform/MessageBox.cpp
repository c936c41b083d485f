#include "engine/platform/MessageBox.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {

MessageBoxSink& sink() {
    static MessageBoxSink installed;
    return installed;
}

}  // namespace

void setMessageBoxSink(MessageBoxSink newSink) { sink() = std::move(newSink); }

void showMessageBox(const std::string& text, const std::string& title) {
    if (sink()) {
        sink()(text, title);
        return;
    }
    detail::showPlatformMessageBox(text, title);
}

namespace detail {

void writeMessageBoxToStandardError(const std::string& text, const std::string& title) {
    std::fwrite(title.data(), 1, title.size(), stderr);
    std::fputs(": ", stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace detail

}  // namespace engine
