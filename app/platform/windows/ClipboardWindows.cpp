#include "app/platform/windows/ClipboardWindows.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "app/platform/windows/ProgramWindow.h"
#include "engine/platform/Log.h"

namespace vemra::tallymark::platform::windows {

namespace {

// Another program may hold the clipboard open for a moment; it is asked again a few times.
constexpr int kOpenAttempts = 5;
constexpr DWORD kOpenRetryMilliseconds = 20;

// The text up to its first zero byte as UTF-16 with its terminating zero, in a movable global
// block the clipboard can own. Bytes that are not UTF-8 become U+FFFD. Null when no memory.
HGLOBAL unicodeBlock(const std::string& text) {
    const int bytes = static_cast<int>(std::strlen(text.c_str()));
    const int units = bytes == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, text.c_str(), bytes, nullptr, 0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (static_cast<SIZE_T>(units) + 1) * sizeof(wchar_t));
    if (block == nullptr) {
        return nullptr;
    }
    auto* target = static_cast<wchar_t*>(GlobalLock(block));
    if (target == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    if (units > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), bytes, target, units);
    }
    target[units] = L'\0';
    GlobalUnlock(block);
    return block;
}

// The program's window owns the clipboard: opened without an owner, EmptyClipboard leaves the
// clipboard ownerless and SetClipboardData may then fail.
bool openClipboard(HWND owner) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (OpenClipboard(owner) != FALSE) {
            return true;
        }
        Sleep(kOpenRetryMilliseconds);
    }
    return false;
}

}  // namespace

bool ClipboardWindows::setText(std::string text) {
    HWND owner = programWindow();
    if (owner == nullptr) {
        engine::writeLog(
            "ClipboardWindows::setText: the program's window is not open, and only it can own the "
            "clipboard");
        return false;
    }
    HGLOBAL block = unicodeBlock(text);
    if (block == nullptr) {
        engine::writeLog("ClipboardWindows::setText: no memory for %zu bytes of text", text.size());
        return false;
    }
    if (!openClipboard(owner)) {
        engine::writeLog("ClipboardWindows::setText: the clipboard stays open in another program (error %lu)",
                         GetLastError());
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) {
        const DWORD error = GetLastError();
        CloseClipboard();
        GlobalFree(block);
        engine::writeLog("ClipboardWindows::setText: the clipboard refused the text (error %lu)", error);
        return false;
    }
    // The clipboard owns the block from here on.
    CloseClipboard();
    return true;
}

}  // namespace vemra::tallymark::platform::windows
