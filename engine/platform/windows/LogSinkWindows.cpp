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

}  // namespace

void writeLogPieceToPlatform(std::string_view piece) {
    const std::wstring wide = widen(piece);
    OutputDebugStringW(wide.c_str());
    const std::string ansi = toAnsiCodePage(wide);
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
