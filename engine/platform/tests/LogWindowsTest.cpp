// writeLog's debugger channel on Windows: OutputDebugStringW reaches a debugger as an
// exception that a vectored handler sees first, in UTF-16 or in the ANSI code page. Only the
// UTF-16 form keeps text the ANSI code page has no characters for.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Log.h"

namespace {

constexpr DWORD kDebugPrintWide = 0x4001000A;
constexpr DWORD kDebugPrintAnsi = 0x40010006;

std::wstring debuggerText;

LONG CALLBACK recordDebuggerOutput(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const auto length = static_cast<int>(record.ExceptionInformation[0]);
    if (record.ExceptionCode == kDebugPrintWide) {
        // The wide form comes first; the ANSI one that may follow is the same text again.
        debuggerText.assign(reinterpret_cast<const wchar_t*>(record.ExceptionInformation[1]),
                            static_cast<std::size_t>(length > 0 ? length - 1 : 0));
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (record.ExceptionCode == kDebugPrintAnsi && debuggerText.empty()) {
        const auto* ansi = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
        const int units = MultiByteToWideChar(CP_ACP, 0, ansi, length > 0 ? length - 1 : 0, nullptr, 0);
        debuggerText.resize(static_cast<std::size_t>(units));
        MultiByteToWideChar(CP_ACP, 0, ansi, length > 0 ? length - 1 : 0, debuggerText.data(), units);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

TEST(LogWindowsTest, LinesReachTheDebuggerOutputAsUtf16) {
    struct Case {
        const char* name;
        const char* utf8;
        const wchar_t* debugger;
        // Standard output gets the ANSI code page's bytes: Wine's default is Windows-1252.
        const char* standardOutput;
    };
    const Case cases[] = {
        {"in the ANSI code page", "Zo\xC3\xAB", L"Zo\u00EB", "Zo\xEB"},
        {"outside it", "\xD0\x92\xD0\xBB\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBC\xD0\xB8\xD1\x80",
         L"\u0412\u043B\u0430\u0434\u0438\u043C\u0438\u0440", "????????"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debuggerText.clear();
        void* handler = AddVectoredExceptionHandler(1, recordDebuggerOutput);
        ASSERT_NE(handler, nullptr);
        ::testing::internal::CaptureStdout();
        engine::writeLog("read %d entries for %s", 3, c.utf8);
        const std::string standardOutput = ::testing::internal::GetCapturedStdout();
        RemoveVectoredExceptionHandler(handler);

        EXPECT_EQ(debuggerText, std::wstring(L"read 3 entries for ") + c.debugger + L"\n");
        EXPECT_EQ(standardOutput, std::string("read 3 entries for ") + c.standardOutput + "\n");
    }
}

}  // namespace
