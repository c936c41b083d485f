#include <windows.h>

#include <string>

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

}  // namespace

void showPlatformMessageBox(const std::string& text, const std::string& title) {
    const std::wstring wideText = toUtf16(text);
    const std::wstring wideTitle = toUtf16(title);
    MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), MB_OK);
}

}  // namespace engine::detail
