/*
 * Routes message boxes and questions to a sink installed for the whole process or, while that sink
 * is empty, to the platform's own box. On the platform path a message box gets its icon from the
 * title alone, and the reply id of a question's button is translated into an answer, with unknown
 * ids counting as cancelled.
 */
#include "engine/platform/MessageBox.h"

#include <array>
#include <cstdio>
#include <utility>

namespace engine {

namespace {

MessageBoxSink& sink() {
    static MessageBoxSink installed;
    return installed;
}

QuestionSink& questionSink() {
    static QuestionSink installed;
    return installed;
}

struct TitledKind {
    std::string_view title;
    MessageBoxKind kind;
};

// The length is part of the type, so adding a title means raising the count as well.
constexpr std::array<TitledKind, 5> kKindsByTitle = {{
    {"Warning!", MessageBoxKind::warning},
    {"Error", MessageBoxKind::error},
    {"Error launch application", MessageBoxKind::error},
    {"OpenGL version too old", MessageBoxKind::error},
    {"OpenGL error", MessageBoxKind::error},
}};

}  // namespace

// The match is exact: "Warning" without its exclamation mark falls through to information.
MessageBoxKind messageBoxKindForTitle(std::string_view title) {
    for (const TitledKind& row : kKindsByTitle) {
        if (row.title == title) {
            return row.kind;
        }
    }
    return MessageBoxKind::information;
}

void setMessageBoxSink(MessageBoxSink newSink) { sink() = std::move(newSink); }

void showMessageBox(const std::string& text, const std::string& title) {
    if (sink()) {
        sink()(text, title);
        return;
    }
    detail::showPlatformMessageBox(text, title, messageBoxKindForTitle(title));
}

void setQuestionSink(QuestionSink newSink) { questionSink() = std::move(newSink); }

QuestionAnswer askQuestion(const Question& question) {
    if (questionSink()) {
        return questionSink()(question);
    }
    return detail::askPlatformQuestion(question);
}

namespace detail {

QuestionAnswer answerForReply(int reply) {
    switch (reply) {
        case kFirstAnswerReply:
            return QuestionAnswer::first;
        case kSecondAnswerReply:
            return QuestionAnswer::second;
        default:
            return QuestionAnswer::cancelled;
    }
}

void writeMessageBoxToStandardError(const std::string& text, const std::string& title) {
    // Written by length and not as a format, so percent signs and embedded zeros in either text go
    // out unchanged.
    std::fwrite(title.data(), 1, title.size(), stderr);
    std::fputs(": ", stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace detail

}  // namespace engine
