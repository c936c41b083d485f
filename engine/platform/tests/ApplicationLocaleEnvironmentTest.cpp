/*
 * Checks which environment variable decides the messages locale. Each table row sets its own
 * values through a scoped object, asks the engine for the locale and has the old values back
 * before the next row. The environment belongs to the whole process, so nothing else may read or
 * change it meanwhile.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/ApplicationLocale.h"

namespace {

// Sets the three locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* all, const char* messages, const char* lang) {
        for (int i = 0; i < 3; ++i) {
            const char* old = std::getenv(kNames[i]);
            // Copied into a string because later setenv calls may invalidate the pointer from
            // getenv; all three values are saved before the first is changed.
            _saved[i] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        }
        set(0, all);
        set(1, messages);
        set(2, lang);
    }
    ~LocaleEnvironment() {
        for (int i = 0; i < 3; ++i) {
            set(i, _saved[i] ? _saved[i]->c_str() : nullptr);
        }
    }

private:
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    static void set(int i, const char* value) {
        // Null removes the variable, while "" leaves it set but empty, which the table tests as a
        // separate case.
        if (value != nullptr) {
            setenv(kNames[i], value, 1);
        } else {
            unsetenv(kNames[i]);
        }
    }
    std::optional<std::string> _saved[3];
};

TEST(ApplicationLocaleTest, MessagesLocaleFollowsThePosixPrecedence) {
    struct Case {
        const char* name;
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {"LC_ALL wins", "it_IT.UTF-8", "pl_PL", "tr_TR", "it_IT.UTF-8"},
        {"then LC_MESSAGES", nullptr, "pl_PL", "tr_TR", "pl_PL"},
        {"an empty variable counts as unset", "", "", "tr_TR", "tr_TR"},
        {"nothing set", nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocaleEnvironment environment(c.all, c.messages, c.lang);
        EXPECT_EQ(engine::messagesLocaleFromEnvironment(), c.expected);
    }
}

}  // namespace
