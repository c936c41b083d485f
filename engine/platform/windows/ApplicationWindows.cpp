/*
 * Answers what the engine asks of Windows: the user's language, the executable's version, opening
 * a URL, and the startup steps around the run loop. Each call queries Win32 afresh. The one state
 * kept here is a small language-code buffer, which currentLanguageCode overwrites on each call.
 * The timer functions form a pair: the value returned by the begin call has to reach the end call
 * unchanged.
 */
#include "engine/platform/windows/ApplicationWindows.h"

// windows.h must come before the headers that build on it.
#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/ApplicationLocale.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

std::array<char, 3> lastLanguageCode{};

std::wstring wideFromUtf8(const std::string& text) {
    // The terminating zero is converted too, so the result always ends in one.
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()) + 1, nullptr, 0);
    // Covers a failed conversion; without this exit, the `units - 1` below would wrap for 0. For
    // "abc", units is 4 and the result keeps 3 characters.
    if (units <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()) + 1, wide.data(), units);
    wide.resize(static_cast<std::size_t>(units) - 1);
    return wide;
}

}  // namespace

namespace detail {

void* executableModuleHandle() { return GetModuleHandleW(nullptr); }

void markStartupInRegistry() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Imagination Technologies\\PVRVFRame\\STARTUP\\", 0,
                        nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    std::array<BYTE, 512> buffer{};
    DWORD size = static_cast<DWORD>(buffer.size());
    const LSTATUS readStatus = RegQueryValueExW(key, L"hide_gui", nullptr, nullptr, buffer.data(), &size);
    const wchar_t yes[] = L"YES";
    // sizeof(yes) is 8 bytes, the terminator included, so "YES" matches but "YESNO" does not.
    const bool saysYes = readStatus == ERROR_SUCCESS && size >= sizeof(yes) &&
                         std::memcmp(buffer.data(), yes, sizeof(yes)) == 0;
    // Writes only when the value is missing or differs. Other read errors, such as a value larger
    // than the 512-byte buffer, leave the registry untouched.
    if (readStatus == ERROR_FILE_NOT_FOUND || (readStatus == ERROR_SUCCESS && !saysYes)) {
        RegSetValueExW(key, L"hide_gui", 0, REG_SZ, reinterpret_cast<const BYTE*>(yes), sizeof(yes));
    }
    RegCloseKey(key);
}

unsigned beginFinestTimerPeriod() {
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR) {
        return 0;
    }
    // A reported minimum of 0 is raised to 1, because endTimerPeriod reads 0 as "nothing was
    // begun".
    const unsigned period = std::min<unsigned>(std::max<unsigned>(caps.wPeriodMin, 1), caps.wPeriodMax);
    timeBeginPeriod(period);
    return period;
}

void endTimerPeriod(unsigned period) {
    // Windows expects each timeBeginPeriod to be matched by a timeEndPeriod with the same period,
    // so pass exactly what was returned.
    if (period != 0) {
        timeEndPeriod(period);
    }
}

}  // namespace detail

Language Application::currentLanguage() {
    // Only the language part of the locale counts: 0x0409 and 0x0809 both give 0x09, whatever the
    // region.
    return languageFromPrimaryLanguageId(PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) & 0xFF);
}

const char* Application::currentLanguageCode() {
    std::array<wchar_t, 9> name{};
    GetLocaleInfoW(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), LOCALE_SISO639LANGNAME, name.data(),
                   static_cast<int>(name.size()));
    // Keeps the first two letters of the name. If the lookup fails, the zeroed array yields an
    // empty string. The returned pointer stays valid, but its text changes with the next call.
    lastLanguageCode = {static_cast<char>(name[0]), static_cast<char>(name[1]), '\0'};
    return lastLanguageCode.data();
}

Platform Application::targetPlatform() { return Platform::Windows; }

std::string Application::version() {
    std::array<wchar_t, MAX_PATH> path{};
    GetModuleFileNameW(static_cast<HMODULE>(_moduleHandle), path.data(), static_cast<DWORD>(path.size()));
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.data(), &ignored);
    if (size == 0) {
        return {};
    }
    std::vector<BYTE> info(size);
    std::string text;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // `fixed` points into `info`, so the vector must outlive its use.
    if (GetFileVersionInfoW(path.data(), 0, size, info.data()) &&
        VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) && fixedSize != 0 &&
        fixed != nullptr && fixed->dwSignature == 0xFEEF04BD) {
        std::array<char, 256> formatted{};
        std::snprintf(formatted.data(), formatted.size(), "%d.%d.%d.%d", HIWORD(fixed->dwFileVersionMS),
                      LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                      LOWORD(fixed->dwFileVersionLS));
        text = formatted.data();
    }
    return text;
}

bool Application::openUrl(const std::string& url) {
    const std::wstring wide = wideFromUtf8(url);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports failure as a value of 32 or less.
    if (result <= 32) {
        writeLog("Application::openUrl: cannot open '%s': ShellExecute error %d", url.c_str(),
                 static_cast<int>(result));
        return false;
    }
    return true;
}

}  // namespace engine
