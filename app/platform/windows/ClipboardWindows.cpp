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

// Reads up to the block's end even when the text lacks its terminating zero; a lone surrogate
// becomes U+FFFD.
std::string utf8FromUnicodeBlock(HANDLE block) {
    const auto* units = static_cast<const wchar_t*>(GlobalLock(block));
    if (units == nullptr) {
        return std::string();
    }
    const int length = static_cast<int>(wcsnlen(units, GlobalSize(block) / sizeof(wchar_t)));
    std::string text;
    if (length > 0) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, units, length, nullptr, 0, nullptr, nullptr);
        text.resize(static_cast<std::size_t>(bytes));
        WideCharToMultiByte(CP_UTF8, 0, units, length, text.data(), bytes, nullptr, nullptr);
    }
    GlobalUnlock(block);
    return text;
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

// Windows offers every text on the clipboard as Unicode text, converting ANSI text itself.
std::optional<std::string> ClipboardWindows::getText() {
    if (IsClipboardFormatAvailable(CF_UNICODETEXT) == FALSE) {
        return std::nullopt;
    }
    // Reading needs no owner; the program's window is used when there is one, as for writing.
    if (!openClipboard(programWindow())) {
        engine::writeLog("ClipboardWindows::getText: the clipboard stays open in another program (error %lu)",
                         GetLastError());
        return std::nullopt;
    }
    std::optional<std::string> text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        text = utf8FromUnicodeBlock(block);
    } else {
        engine::writeLog("ClipboardWindows::getText: the clipboard gave no text (error %lu)", GetLastError());
    }
    CloseClipboard();
    return text;
}

}  // namespace vemra::tallymark::platform::windows
