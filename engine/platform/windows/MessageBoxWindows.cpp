#include <windows.h>

#include <string>

#include "engine/platform/GLViewImpl.h"
#include "engine/platform/MessageBox.h"

namespace engine::detail {

namespace {

std::wstring toUtf16(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

UINT iconStyle(MessageBoxKind kind) {
    switch (kind) {
        case MessageBoxKind::warning:
            return MB_ICONWARNING;
        case MessageBoxKind::error:
            return MB_ICONERROR;
        case MessageBoxKind::question:
            return MB_ICONQUESTION;
        case MessageBoxKind::information:
            break;
    }
    return MB_ICONINFORMATION;
}

}  // namespace

void showPlatformMessageBox(const std::string& text, const std::string& title, MessageBoxKind kind) {
    const std::wstring wideText = toUtf16(text);
    const std::wstring wideTitle = toUtf16(title);
    // Owned by the program's window, which stays disabled while the box is up: the box's own
    // message loop would otherwise deliver clicks to the window and start another action.
    GLViewImpl* view = GLViewImpl::current();
    const auto owner = static_cast<HWND>(view != nullptr ? view->nativeWindow() : nullptr);
    MessageBoxW(owner, wideText.c_str(), wideTitle.c_str(), MB_OK | iconStyle(kind));
}

}  // namespace engine::detail
