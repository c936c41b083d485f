// The Windows program itself: started as a child, its window found through the system's
// window list, closed as the user would close it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct FoundWindow {
    DWORD processId = 0;
    HWND window = nullptr;
};

BOOL CALLBACK findTopLevelWindowOfProcess(HWND window, LPARAM parameter) {
    auto& found = *reinterpret_cast<FoundWindow*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (owner == found.processId && IsWindowVisible(window) && std::wstring(title) == L"Pointbridge") {
        found.window = window;
        return FALSE;
    }
    return TRUE;
}

// Polls for up to twenty seconds: the window appears once the program has started GL.
HWND waitForWindow(DWORD processId, HANDLE process) {
    for (int attempt = 0; attempt < 400; ++attempt) {
        FoundWindow found{processId, nullptr};
        EnumWindows(findTopLevelWindowOfProcess, reinterpret_cast<LPARAM>(&found));
        if (found.window != nullptr || WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
            return found.window;
        }
        Sleep(50);
    }
    return nullptr;
}

TEST(ProgramWindowsDisplayTest, ProgramOpensItsWindowAndExitsWithZeroWhenItIsClosed) {
    std::wstring commandLine = L"\"" POINTBRIDGE_EXECUTABLE_W L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << "could not start " << POINTBRIDGE_EXECUTABLE << ", error " << GetLastError();

    const HWND window = waitForWindow(process.dwProcessId, process.hProcess);
    EXPECT_NE(window, nullptr) << "no window titled Pointbridge appeared";
    if (window != nullptr) {
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right - client.left, 900);
        EXPECT_EQ(client.bottom - client.top, 480);
        // Let it run frames for a moment before closing it as the title bar's button does.
        Sleep(300);
        PostMessageW(window, WM_CLOSE, 0, 0);
    }

    const bool ended = WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_TRUE(ended) << "the program did not end within 20 s of the close request";
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
