// The Windows message box itself: a helper thread finds the box by its title, reads its text
// and presses OK, so showMessageBox returns as it would for the user.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/platform/MessageBox.h"

namespace {

struct SeenBox {
    std::wstring text;
    bool hadOkOnly = false;
    HICON icon = nullptr;
};

// The box's icon is a static control of the icon style; a box without one has none.
BOOL CALLBACK findIcon(HWND child, LPARAM result) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (lstrcmpiW(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child)) {
        *reinterpret_cast<HICON*>(result) = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        return FALSE;
    }
    return TRUE;
}

// Polls for the dialog for up to ten seconds; a box that never appears leaves `seen` empty
// and the test fails instead of hanging, since nothing else would close it.
void closeBoxTitled(const std::wstring& title, SeenBox& seen, std::atomic<bool>& found) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        HWND box = FindWindowW(L"#32770", title.c_str());
        if (box != nullptr) {
            wchar_t text[256] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 256);
            seen.text = text;
            seen.hadOkOnly = GetDlgItem(box, IDOK) != nullptr && GetDlgItem(box, IDCANCEL) == nullptr;
            EnumChildWindows(box, findIcon, reinterpret_cast<LPARAM>(&seen.icon));
            found = true;
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return;
        }
        Sleep(10);
    }
}

TEST(MessageBoxWindowsDisplayTest, ShowsTheTextUnderItsTitleWithOnlyAnOkButton) {
    SeenBox seen;
    std::atomic<bool> found = false;
    std::thread closer(closeBoxTitled, std::wstring(L"Ошибка OpenGL"), std::ref(seen), std::ref(found));
    engine::showMessageBox("100% done, %s %n — Zoë", "Ошибка OpenGL");
    closer.join();
    ASSERT_TRUE(found) << "no message box titled \"Ошибка OpenGL\" appeared";
    EXPECT_EQ(seen.text, L"100% done, %s %n \u2014 Zo\u00EB");
    EXPECT_TRUE(seen.hadOkOnly);
}

// The system's shared icons: loading one again gives the handle the box shows.
TEST(MessageBoxWindowsDisplayTest, TheIconFollowsTheKindOfTheTitle) {
    struct Case {
        const wchar_t* title;
        const char* utf8Title;
        LPCSTR systemIcon;  // an integer resource, the same for both character sets
    };
    const Case cases[] = {
        {L"DKP", "DKP", IDI_INFORMATION},
        {L"Warning!", "Warning!", IDI_WARNING},
        {L"Error", "Error", IDI_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8Title);
        SeenBox seen;
        std::atomic<bool> found = false;
        std::thread closer(closeBoxTitled, std::wstring(c.title), std::ref(seen), std::ref(found));
        engine::showMessageBox("The commands are on the clipboard.", c.utf8Title);
        closer.join();
        ASSERT_TRUE(found);
        ASSERT_NE(seen.icon, nullptr) << "the box carries no icon";
        EXPECT_EQ(seen.icon, LoadIconA(nullptr, c.systemIcon));
    }
}

}  // namespace
