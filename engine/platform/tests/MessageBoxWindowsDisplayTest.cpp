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

namespace {

struct SeenQuestion {
    std::wstring firstButton;
    std::wstring secondButton;
    bool found = false;
};

struct ButtonSearch {
    int id;
    HWND found;
};

// The task dialog's buttons may sit in a child window of the dialog; the search goes deep.
BOOL CALLBACK findButtonById(HWND child, LPARAM data) {
    auto* search = reinterpret_cast<ButtonSearch*>(data);
    if (GetDlgCtrlID(child) == search->id) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

HWND buttonOf(HWND box, int id) {
    ButtonSearch search{id, nullptr};
    EnumChildWindows(box, findButtonById, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring windowText(HWND window) {
    wchar_t text[128] = {};
    if (window != nullptr) GetWindowTextW(window, text, 128);
    return text;
}

// Finds the question by its title, notes its two buttons and sends the reply: a button's id,
// or IDCANCEL for what Escape and the close button do.
void answerQuestionTitled(const std::wstring& title, int reply, SeenQuestion& seen,
                          std::atomic<bool>& found) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        HWND box = FindWindowW(nullptr, title.c_str());
        HWND first = box != nullptr ? buttonOf(box, engine::detail::kFirstAnswerReply) : nullptr;
        if (first != nullptr) {
            seen.firstButton = windowText(first);
            seen.secondButton = windowText(buttonOf(box, engine::detail::kSecondAnswerReply));
            found = true;
            if (reply == IDCANCEL) {
                PostMessageW(box, WM_CLOSE, 0, 0);
            } else {
                PostMessageW(buttonOf(box, reply), BM_CLICK, 0, 0);
            }
            return;
        }
        Sleep(10);
    }
}

TEST(MessageBoxWindowsDisplayTest, TheTaskDialogsButtonsAreTheAnswers) {
    struct Case {
        const char* name;
        int reply;
        engine::QuestionAnswer expected;
    };
    const Case cases[] = {
        {"the first answer", engine::detail::kFirstAnswerReply, engine::QuestionAnswer::first},
        {"the second answer", engine::detail::kSecondAnswerReply, engine::QuestionAnswer::second},
        {"closing the box", IDCANCEL, engine::QuestionAnswer::cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeenQuestion seen;
        std::atomic<bool> found = false;
        std::thread answerer(answerQuestionTitled, std::wstring(L"Entries sent before"), c.reply,
                             std::ref(seen), std::ref(found));
        const engine::QuestionAnswer answer =
            engine::askQuestion({"147 of the 180 entries were put on the clipboard before. 100% %s",
                                 "Entries sent before", "Only new", "All 180 \xE2\x80\x94 Zo\xC3\xAB"});
        answerer.join();
        ASSERT_TRUE(found) << "no task dialog with the answers as buttons appeared";
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(seen.firstButton, L"Only new");
        EXPECT_EQ(seen.secondButton, L"All 180 \u2014 Zo\u00EB");
    }
}

// Where there is no task dialog: Yes and No stand for the answers the text names.
void pressInYesNoBox(const std::wstring& title, int button, std::wstring& text, std::atomic<bool>& found) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        HWND box = FindWindowW(L"#32770", title.c_str());
        if (box != nullptr && GetDlgItem(box, IDYES) != nullptr) {
            wchar_t shown[512] = {};
            GetDlgItemTextW(box, 0xFFFF, shown, 512);
            text = shown;
            found = GetDlgItem(box, IDNO) != nullptr && GetDlgItem(box, IDCANCEL) != nullptr;
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            return;
        }
        Sleep(10);
    }
}

TEST(MessageBoxWindowsDisplayTest, TheYesNoCancelBoxNamesTheAnswersInItsText) {
    struct Case {
        const char* name;
        int button;
        engine::QuestionAnswer expected;
    };
    const Case cases[] = {
        {"Yes", IDYES, engine::QuestionAnswer::first},
        {"No", IDNO, engine::QuestionAnswer::second},
        {"Cancel", IDCANCEL, engine::QuestionAnswer::cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring text;
        std::atomic<bool> found = false;
        std::thread presser(pressInYesNoBox, std::wstring(L"Sent before"), c.button, std::ref(text),
                            std::ref(found));
        const engine::QuestionAnswer answer = engine::detail::askWithMessageBox(
            {"Put only the 33 new ones on the clipboard?", "Sent before", "Only new", "All 180"});
        presser.join();
        ASSERT_TRUE(found) << "no Yes / No / Cancel box appeared";
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(text, L"Put only the 33 new ones on the clipboard?\n\nYes: Only new\nNo: All 180");
    }
}

}  // namespace
