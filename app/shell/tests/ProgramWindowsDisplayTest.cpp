// The Windows program itself: started as a child, its window found through the system's
// window list, closed as the user would close it.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Sets the user's display DPI (the "LogPixels" value Windows and Wine give new processes) for
// as long as it lives and puts the previous setting back when it goes. Every program started
// meanwhile sees it, so the tests using it run alone.
class UserDisplayDpi {
public:
    explicit UserDisplayDpi(DWORD dpi) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &_key, nullptr) != ERROR_SUCCESS) {
            _key = nullptr;
            return;
        }
        DWORD previous = 0;
        DWORD size = sizeof previous;
        DWORD type = 0;
        if (RegQueryValueExW(_key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&previous), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD) {
            _previous = previous;
        }
        _applied = RegSetValueExW(_key, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                                  sizeof dpi) == ERROR_SUCCESS;
    }
    ~UserDisplayDpi() {
        if (_key == nullptr) {
            return;
        }
        if (_previous) {
            const DWORD previous = *_previous;
            RegSetValueExW(_key, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous),
                           sizeof previous);
        } else {
            RegDeleteValueW(_key, kValue);
        }
        RegCloseKey(_key);
    }
    UserDisplayDpi(const UserDisplayDpi&) = delete;
    UserDisplayDpi& operator=(const UserDisplayDpi&) = delete;

    bool applied() const { return _applied; }

private:
    static constexpr const wchar_t* kValue = L"LogPixels";
    HKEY _key = nullptr;
    std::optional<DWORD> _previous;
    bool _applied = false;
};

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

// The window is the design resolution shown twice as large, times the scale of the monitor
// it opens on (its DPI / 96). Windows keeps a window within the screen's size, and the test
// command's screen is 1280 x 1024, so the larger scale here is 1.25.
struct ScaleCase {
    const char* name;
    DWORD dpi;
    int width;
    int height;
};

class ProgramWindowsDisplayTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ProgramWindowsDisplayTest, ProgramOpensItsWindowAndExitsWithZeroWhenItIsClosed) {
    const ScaleCase& c = GetParam();
    const UserDisplayDpi dpi(c.dpi);
    ASSERT_TRUE(dpi.applied()) << "could not set the display DPI";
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
        EXPECT_EQ(client.right - client.left, c.width);
        EXPECT_EQ(client.bottom - client.top, c.height);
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

INSTANTIATE_TEST_SUITE_P(ContentScales, ProgramWindowsDisplayTest,
                         ::testing::Values(ScaleCase{"ScaleOne", 96, 900, 480},
                                           ScaleCase{"ScaleOneAndAQuarter", 120, 1125, 600}),
                         [](const ::testing::TestParamInfo<ScaleCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
