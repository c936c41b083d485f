// Fuzzes the names CSV import alone: the rows it gives back are the table it installs, and
// every in-game name of the table translates to the chat name of its first row.
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "app/core/BotMisreading.h"
#include "app/core/NameTranslationParser.h"
#include "app/core/NamesTable.h"
#include "app/core/fuzz/FuzzChecks.h"

namespace {

namespace core = vemra::tallymark::tallymarker;
using core::fuzz::require;

// Joins the descriptions and then the warnings in their order, so one string comparison shows
// whether two imports agree in both.
std::string rowsText(const core::parsers::ParseResult& result) {
    std::string text;
    for (const auto& entry : result.entries) {
        text += entry->description();
    }
    for (const std::string& warning : result.warnings) {
        text += warning;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    core::parsers::NamesTableHolder holder;
    core::parsers::ParseResult result;
    try {
        // Only std::logic_error counts as a refusal. Another exception leaves the function
        // uncaught and ends the run as a crash.
        result = core::parsers::NameTranslationParser(&holder).parse(text);
    } catch (const std::logic_error& error) {
        core::fuzz::requirePrintable(error.what());
        // The holder began empty, so this fails if the parser installed a table before it threw.
        require(!holder, "a refused file installs no table");
        return 0;
    }
    for (const std::string& warning : result.warnings) {
        core::fuzz::requirePrintable(warning);
    }
    // An import may succeed without a table, but then it must not hand back rows either.
    if (!holder) {
        require(result.entries.empty(), "rows come with a table");
        return 0;
    }
    require(holder->entries().size() == result.entries.size(), "the table holds the rows given back");

    std::map<std::string, std::string> firstRows;
    for (const auto& row : holder->entries()) {
        require(!row->discordName().empty() && !row->inGameName().empty(), "no row maps an empty name");
        require(!core::parsers::findMisreading(row->discordName()),
                "no chat name holds a text the bot would misread");
        // emplace leaves a key that is already there alone: the rows (Anna, Zoe) and (Bodrak, Zoe)
        // keep Zoe with Anna, the first row's chat name.
        firstRows.emplace(row->inGameName(), row->discordName());
    }
    // Runs after the loop above, once the first row of each in-game name is known.
    for (const auto& [inGameName, discordName] : firstRows) {
        require(core::parsers::translateName(inGameName, &holder) == discordName,
                "an in-game name translates to the chat name of its first row");
    }

    // A fresh holder, so that nothing the first import installed can influence the second.
    core::parsers::NamesTableHolder again;
    require(rowsText(core::parsers::NameTranslationParser(&again).parse(text)) == rowsText(result),
            "a second import gives the same rows and warnings");
    return 0;
}
