#include <windows.h>

#include <cstdio>
#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/LogFile.h"

namespace engine::detail {
namespace {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string toAnsiCodePage(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), length, nullptr,
                        nullptr);
    return ansi;
}

// DBG_PRINTEXCEPTION_WIDE_C: how a debug string reaches a debugger in UTF-16.
constexpr DWORD kDebugPrintWide = 0x4001000A;

thread_local bool raisingDebugText = false;
thread_local bool debugTextUnanswered = false;

// Last in line: runs only when no debugger took the text and no other handler did.
LONG CALLBACK noteUnansweredDebugText(EXCEPTION_POINTERS* exception) {
    if (raisingDebugText && exception->ExceptionRecord->ExceptionCode == kDebugPrintWide) {
        debugTextUnanswered = true;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// Newer Windows versions' OutputDebugStringW raise the UTF-16 text for the debugger
// themselves; Wine's and older ones convert it to the ANSI code page first, which turns
// every character outside it into '?'. The text is therefore raised here, the way newer
// Windows does, with OutputDebugStringW left for when no one takes it (a debugger that
// reads only ANSI text, the system's debug-output buffer).
void sendToDebugger(const std::wstring& wide, const std::string& ansi) {
    static void* const lastHandler = AddVectoredExceptionHandler(0, noteUnansweredDebugText);
    if (lastHandler == nullptr) {
        OutputDebugStringW(wide.c_str());
        return;
    }
    const ULONG_PTR arguments[4] = {
        static_cast<ULONG_PTR>(wide.size() + 1),
        reinterpret_cast<ULONG_PTR>(wide.c_str()),
        static_cast<ULONG_PTR>(ansi.size() + 1),
        reinterpret_cast<ULONG_PTR>(ansi.c_str()),
    };
    raisingDebugText = true;
    debugTextUnanswered = false;
    RaiseException(kDebugPrintWide, 0, 4, arguments);
    raisingDebugText = false;
    if (debugTextUnanswered) {
        OutputDebugStringW(wide.c_str());
    }
}

}  // namespace

void writeLogPieceToPlatform(std::string_view piece) {
    const std::wstring wide = widen(piece);
    const std::string ansi = toAnsiCodePage(wide);
    sendToDebugger(wide, ansi);
    std::fwrite(ansi.data(), 1, ansi.size(), stdout);
}

void flushPlatformLog() { std::fflush(stdout); }

// The wide calls: the narrow ones read the path in the ANSI code page.
std::FILE* openLogFile(const std::string& path, bool emptyFirst) {
    return _wfopen(widen(path).c_str(), emptyFirst ? L"wb" : L"ab");
}

bool replaceFile(const std::string& from, const std::string& to) {
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace engine::detail
