/*
 * Checks the parts of the message box code that need no open window. Installed sinks show that a
 * box or a question is diverted before it reaches the platform, and tables of cases pin down how
 * titles map to icons and how dialog replies map to answers. Outside Windows, two more tests
 * remove the display and read the fallback from standard error. Sinks outlive the call that
 * installs them, so each test that sets one resets it before the next test depends on the platform
 * path.
 */
#include "engine/platform/MessageBox.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstdlib>
#include <string>
#include <vector>

namespace engine {
namespace {

// Standard error is captured as well, because that is where a box ends up without a display: an
// empty capture shows that the sink replaced that output instead of adding to it.
TEST(MessageBoxTest, InstalledSinkReceivesTheBoxInsteadOfThePlatform) {
    std::vector<std::string> seen;
    setMessageBoxSink(
        [&seen](const std::string& text, const std::string& title) { seen.push_back(title + "|" + text); });
    ::testing::internal::CaptureStderr();
    showMessageBox("Can't create window\nMore info: \n%s %n", "Error launch application");
    const std::string written = ::testing::internal::GetCapturedStderr();
    // The sink holds a reference to the local vector seen, so it has to be gone before this test
    // returns.
    setMessageBoxSink(nullptr);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Error launch application|Can't create window\nMore info: \n%s %n"}));
    EXPECT_EQ(written, "");
}

// The match depends on exact spelling and case: "Warning!" is a warning but "Warning" is
// information, and "OpenGL error" is an error but a bare "error" is information. An empty title
// also gives information.
TEST(MessageBoxTest, TheTitleChoosesTheIcon) {
    struct Case {
        const char* title;
        MessageBoxKind expected;
    };
    const Case cases[] = {
        {"DKP", MessageBoxKind::information},
        {"Warning!", MessageBoxKind::warning},
        {"Error", MessageBoxKind::error},
        {"Error launch application", MessageBoxKind::error},
        {"OpenGL version too old", MessageBoxKind::error},
        {"OpenGL error", MessageBoxKind::error},
        {"", MessageBoxKind::information},
        {"error", MessageBoxKind::information},
        {"Warning", MessageBoxKind::information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(messageBoxKindForTitle(c.title), c.expected);
    }
}

// Anything but the two answer constants has to come out as cancelled, including a failure and a
// plain OK. This also requires both constants to differ from the toolkit replies listed here, or
// closing a dialog could be taken for an answer.
TEST(MessageBoxTest, OnlyTheTwoAnswerButtonsAnswerAQuestion) {
    struct Case {
        const char* name;
        int reply;
        QuestionAnswer expected;
    };
    const Case cases[] = {
        {"the first answer's button", detail::kFirstAnswerReply, QuestionAnswer::first},
        {"the second answer's button", detail::kSecondAnswerReply, QuestionAnswer::second},
        {"GTK's delete reply (Escape, the close button)", -4, QuestionAnswer::cancelled},
        {"GTK's reply for a dialog destroyed unanswered", -1, QuestionAnswer::cancelled},
        {"Windows' IDCANCEL (Escape, the close button)", 2, QuestionAnswer::cancelled},
        {"a task dialog that failed", 0, QuestionAnswer::cancelled},
        {"Windows' IDOK", 1, QuestionAnswer::cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::answerForReply(c.reply), c.expected);
    }
}

TEST(MessageBoxTest, AnInstalledQuestionSinkAnswersInsteadOfThePlatform) {
    std::vector<std::string> asked;
    // Returns the second answer, so the result can be told apart from both the first answer and a
    // cancelled question.
    setQuestionSink([&asked](const Question& question) {
        asked.push_back(question.title + "|" + question.text + "|" + question.firstAnswer + "|" +
                        question.secondAnswer);
        return QuestionAnswer::second;
    });
    // The braces give the text before the title, while the sink joins the title first, so the
    // expected string starts with "Sent before".
    const QuestionAnswer answer =
        askQuestion({"Put them all on the clipboard again?", "Sent before", "No", "Yes"});
    setQuestionSink(nullptr);
    EXPECT_EQ(answer, QuestionAnswer::second);
    EXPECT_EQ(asked, (std::vector<std::string>{"Sent before|Put them all on the clipboard again?|No|Yes"}));
}

#if defined(_WIN32)
// This box replies with the system's own button ids instead of the two answer constants, so it has
// a mapping of its own. Cancel and the 0 of a failed box both become cancelled.
TEST(MessageBoxTest, TheYesNoCancelBoxMapsYesToTheFirstAnswer) {
    struct Case {
        const char* name;
        int reply;
        QuestionAnswer expected;
    };
    const Case cases[] = {
        {"IDYES", IDYES, QuestionAnswer::first},
        {"IDNO", IDNO, QuestionAnswer::second},
        {"IDCANCEL", IDCANCEL, QuestionAnswer::cancelled},
        {"a box that failed", 0, QuestionAnswer::cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::answerForMessageBoxReply(c.reply), c.expected);
    }
}
#endif

#if !defined(_WIN32)
// Nobody can answer, so nothing is done on an answer: the question counts as cancelled.
TEST(MessageBoxTest, WithoutADisplayAQuestionGoesToStandardErrorAndIsCancelled) {
    // Both variables have to go, since GTK can reach a display through X11 or Wayland.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::testing::internal::CaptureStderr();
    // The %s must come out unchanged. The line holds the title, the text and both answers, so a
    // reader of the log can see what was asked.
    const QuestionAnswer answer = askQuestion({"All 180 again? %s", "Sent before", "No", "Yes"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Sent before: All 180 again? %s (No / Yes; no answer could be given, so nothing is done)\n");
    EXPECT_EQ(answer, QuestionAnswer::cancelled);
}

// The process never had a display, so GTK cannot start and the box goes to standard error,
// with the text as data even when it looks like a format.
TEST(MessageBoxTest, WithoutADisplayTheBoxGoesToStandardError) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::testing::internal::CaptureStderr();
    // Treated as a format, this text would read arguments that were not passed, and %n would even
    // write through one. The expected output is the title, a colon, the same characters and a line
    // feed.
    showMessageBox("100% done, %s %n %x", "OpenGL error");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "OpenGL error: 100% done, %s %n %x\n");
}
#endif

}  // namespace
}  // namespace engine
