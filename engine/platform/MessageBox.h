// A modal message box with an OK button, for what the user must see: start-up failures and
// the results of the program's actions; and a box that asks a question with two answers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Which of the platform's icons a box carries.
enum class MessageBoxKind {
    information,
    warning,
    error,
    question,
};

// Every box of the program has a fixed title per kind, so the title picks the icon: "Warning!"
// is a warning; "Error" and the window's start-up failures are errors; any other title (the
// confirmations) is information. A question needs its own buttons and never comes from here.
MessageBoxKind messageBoxKindForTitle(std::string_view title);

// Returns when the user has closed the box. Both texts are UTF-8 and shown as they are, with
// the icon of messageBoxKindForTitle(title). Where no box can be shown (no display), the
// title and text go to standard error.
void showMessageBox(const std::string& text, const std::string& title);

// A question the user answers with one of two buttons, or leaves by cancelling: Escape or
// closing the box. The first answer is the safe one: it comes first and Return picks it.
struct Question {
    std::string text;
    std::string title;
    std::string firstAnswer;
    std::string secondAnswer;
};

enum class QuestionAnswer {
    first,
    second,
    cancelled,
};

// Returns the user's answer once the box is closed; texts are UTF-8, shown as they are, with
// the question icon. Where no box can be shown (no display), the question goes to standard
// error and counts as cancelled, so nothing is done on an answer nobody gave.
QuestionAnswer askQuestion(const Question& question);

// Receives every message box in place of the platform; tests install one to see what would
// have been shown. An empty function restores the platform boxes.
using MessageBoxSink = std::function<void(const std::string& text, const std::string& title)>;
void setMessageBoxSink(MessageBoxSink sink);

// Answers every question in place of the platform; an empty function restores the platform's.
using QuestionSink = std::function<QuestionAnswer(const Question& question)>;
void setQuestionSink(QuestionSink sink);

namespace detail {
// The platform box: one implementation per operating system.
void showPlatformMessageBox(const std::string& text, const std::string& title, MessageBoxKind kind);
// The platform's question box; cancelled when none can be shown.
QuestionAnswer askPlatformQuestion(const Question& question);
// The reply ids the platform boxes give the two answer buttons: above every id the platforms
// keep for their own buttons and replies.
inline constexpr int kFirstAnswerReply = 1001;
inline constexpr int kSecondAnswerReply = 1002;
// Every other reply (Escape, the close button, a box that failed) cancels.
QuestionAnswer answerForReply(int reply);
#if defined(_WIN32)
// Where the task dialog is missing: a Yes / No / Cancel box whose text names the two answers.
QuestionAnswer askWithMessageBox(const Question& question);
// IDYES the first answer, IDNO the second, anything else cancelled.
QuestionAnswer answerForMessageBoxReply(int reply);
#endif
// The fallback when no box can be shown.
void writeMessageBoxToStandardError(const std::string& text, const std::string& title);
}  // namespace detail

}  // namespace engine
