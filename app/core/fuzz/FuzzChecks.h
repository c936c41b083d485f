// Property checks shared by the conversion fuzz targets: a broken property aborts, so
// libFuzzer keeps the input that broke it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/core/BotMisreading.h"
#include "app/core/ControlCharacters.h"

namespace vemra::tallymark::tallymarker::fuzz {

inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

// `line` with its brackets taken out, so what is left can be looked at for mentions.
inline std::string withoutBrackets(std::string_view line) {
    std::string text(line);
    std::erase_if(text, [](char c) { return c == '[' || c == ']'; });
    return text;
}

// Every line a bot command, with nothing in it that a chat or a bot could read as a break,
// another field or a mention.
inline void requireCommandLines(std::string_view commands) {
    require(commands.empty() || commands.back() == '\n', "the commands end with a line feed");
    for (std::size_t start = 0; start < commands.size();) {
        const std::size_t end = commands.find('\n', start);
        const std::string_view line = commands.substr(start, end - start);
        require(line.starts_with("!dkp [add] ["), "every command line starts with '!dkp [add] ['");
        require(!parsers::containsControlCharacter(line), "no command line holds a control character");
        require(
            std::count(line.begin(), line.end(), '[') == 5 && std::count(line.begin(), line.end(), ']') == 5,
            "every command line has the five bracketed fields of a command and no other bracket");
        require(!parsers::findMisreading(withoutBrackets(line)), "no command line holds a mention");
        start = end + 1;
    }
}

// Messages for a terminal, a log or a message box show no raw control character.
inline void requirePrintable(std::string_view message) {
    require(!parsers::containsControlCharacter(message), "messages hold no raw control character");
}

}  // namespace vemra::tallymark::tallymarker::fuzz
