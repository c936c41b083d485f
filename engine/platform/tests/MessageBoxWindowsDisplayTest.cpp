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
};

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

}  // namespace
