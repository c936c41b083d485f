#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <optional>
#include <string>

#include "engine/platform/GLViewImpl.h"
#include "engine/platform/MessageBox.h"

namespace engine::detail {

namespace {

std::wstring toUtf16(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

UINT iconStyle(MessageBoxKind kind) {
    switch (kind) {
        case MessageBoxKind::warning:
            return MB_ICONWARNING;
        case MessageBoxKind::error:
            return MB_ICONERROR;
        case MessageBoxKind::question:
            return MB_ICONQUESTION;
        case MessageBoxKind::information:
            break;
    }
    return MB_ICONINFORMATION;
}

HWND programWindowOrNone() {
    GLViewImpl* view = GLViewImpl::current();
    return static_cast<HWND>(view != nullptr ? view->nativeWindow() : nullptr);
}

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog is in common controls 6 only, which the programs' manifest asks for. Bound
// at run time, so that a process without the manifest (a test program) still starts and gets
// the message box instead.
TaskDialogIndirectFunction taskDialogIndirect() {
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    if (controls == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<TaskDialogIndirectFunction>(
        reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

}  // namespace

void showPlatformMessageBox(const std::string& text, const std::string& title, MessageBoxKind kind) {
    const std::wstring wideText = toUtf16(text);
    const std::wstring wideTitle = toUtf16(title);
    // Owned by the program's window, which stays disabled while the box is up: the box's own
    // message loop would otherwise deliver clicks to the window and start another action.
    MessageBoxW(programWindowOrNone(), wideText.c_str(), wideTitle.c_str(), MB_OK | iconStyle(kind));
}

// Escape and the close button cancel because the dialog allows cancelling; its reply is then
// IDCANCEL, which like a failed dialog's 0 is no answer.
std::optional<QuestionAnswer> askWithTaskDialog(const Question& question) {
    const TaskDialogIndirectFunction show = taskDialogIndirect();
    if (show == nullptr) {
        return std::nullopt;
    }
    const std::wstring text = toUtf16(question.text);
    const std::wstring title = toUtf16(question.title);
    const std::wstring first = toUtf16(question.firstAnswer);
    const std::wstring second = toUtf16(question.secondAnswer);
    const TASKDIALOG_BUTTON buttons[] = {{kFirstAnswerReply, first.c_str()},
                                         {kSecondAnswerReply, second.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = programWindowOrNone();
    // The task dialog has no question icon of its own; the system's shared one is given.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW | TDF_USE_HICON_MAIN;
    config.pszWindowTitle = title.c_str();
    // LoadIcon and IDI_QUESTION follow the same character set, whichever the build uses.
    config.hMainIcon = LoadIcon(nullptr, IDI_QUESTION);
    config.pszContent = text.c_str();
    config.cButtons = 2;
    config.pButtons = buttons;
    config.nDefaultButton = kFirstAnswerReply;
    int reply = 0;
    if (FAILED(show(&config, &reply, nullptr, nullptr))) {
        return std::nullopt;
    }
    return answerForReply(reply);
}

QuestionAnswer askPlatformQuestion(const Question& question) {
    if (const std::optional<QuestionAnswer> answer = askWithTaskDialog(question)) {
        return *answer;
    }
    return askWithMessageBox(question);
}

QuestionAnswer askWithMessageBox(const Question& question) {
    const std::wstring text =
        toUtf16(question.text + "\n\nYes: " + question.firstAnswer + "\nNo: " + question.secondAnswer);
    const std::wstring title = toUtf16(question.title);
    // MB_DEFBUTTON1 keeps Yes, the safe answer, the default that Return picks.
    const int reply = MessageBoxW(programWindowOrNone(), text.c_str(), title.c_str(),
                                  MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1);
    return answerForMessageBoxReply(reply);
}

QuestionAnswer answerForMessageBoxReply(int reply) {
    switch (reply) {
        case IDYES:
            return QuestionAnswer::first;
        case IDNO:
            return QuestionAnswer::second;
        default:
            return QuestionAnswer::cancelled;
    }
}

}  // namespace engine::detail
